#include "client/collaboration/path_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace orvanta {
namespace {

bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t digitsFrom(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && isDigit(text[end]))
    ++end;
  return end - at;
}

// The length of the number token at `at`, or 0.
std::size_t numberAt(std::string_view text, std::size_t at) {
  std::size_t pos = at;
  if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
    ++pos;
  const std::size_t whole = digitsFrom(text, pos);
  std::size_t end;
  // digits.digits (the integer part may be empty) before plain digits, as the leftmost alternative wins.
  if (pos + whole < text.size() && text[pos + whole] == '.' && digitsFrom(text, pos + whole + 1) > 0)
    end = pos + whole + 1 + digitsFrom(text, pos + whole + 1);
  else if (whole > 0)
    end = pos + whole;
  else
    return 0;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    std::size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == '-' || text[exponent] == '+'))
      ++exponent;
    const std::size_t digits = digitsFrom(text, exponent);
    if (digits > 0)
      end = exponent + digits;
  }
  return end - at;
}

// A finite number that fills the whole token.
std::optional<double> readNumber(std::string_view token) {
  if (token.empty())
    return std::nullopt;
  if (token.front() == '+')
    token.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (error != std::errc() || end != token.data() + token.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// The tokens of a text, found one at a time as the reader moves on: a long path is read without a list of
// all its tokens.
class Tokens {
 public:
  explicit Tokens(std::string_view text) : text_(text) { find(); }

  bool done() const { return token_.empty(); }
  std::string_view current() const { return token_; }
  void next() {
    ++passed_;
    find();
  }
  // How many tokens were passed.
  std::size_t passed() const { return passed_; }
  // The characters not read yet.
  std::size_t left() const { return text_.size() - at_; }

 private:
  void find() {
    while (at_ < text_.size()) {
      if (isLetter(text_[at_])) {
        token_ = text_.substr(at_, 1);
        ++at_;
        return;
      }
      if (const std::size_t length = numberAt(text_, at_); length > 0) {
        token_ = text_.substr(at_, length);
        at_ += length;
        return;
      }
      ++at_;
    }
    token_ = {};
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string_view token_;
  std::size_t passed_ = 0;
};

class Parser {
 public:
  explicit Parser(Tokens tokens) : tokens_(tokens) {
    // Room for an element every eight characters from the start (a relative point such as " 12.5,-3.25"
    // takes about that): grown step by step, a long path's list took most of its reading time.
    path_.elements.reserve(tokens_.left() / 8 + 1);
  }

  Path run() {
    while (!tokens_.done()) {
      const std::string_view token = tokens_.current();
      const std::size_t before = tokens_.passed();
      if (token.size() == 1 && isLetter(token[0])) {
        command_ = token[0];
        tokens_.next();
      } else if (!command_) {
        break;  // numbers before any command: the text is not path data
      } else if (!readsNumbers(*command_)) {
        tokens_.next();  // numbers after Z or after a letter that is no command: nothing can use them
        continue;
      }
      runCommand();
      // A command that could use nothing here (a number token that does not read) would meet the same token
      // again: skip it.
      if (tokens_.passed() == before)
        tokens_.next();
    }
    return std::move(path_);
  }

 private:
  static bool readsNumbers(char letter) {
    static constexpr std::string_view kCommands = "MLHVCSQTmlhvcsqt";
    return kCommands.find(letter) != std::string_view::npos;
  }

  // Reads `count` numbers as one group; on a short or unreadable group the numbers read stay consumed and
  // nothing is returned.
  bool group(std::size_t count, double* out) {
    for (std::size_t i = 0; i < count; ++i) {
      if (tokens_.done())
        return false;
      auto value = readNumber(tokens_.current());
      if (!value)
        return false;
      out[i] = *value;
      tokens_.next();
    }
    return true;
  }

  PathPoint point(double x, double y, bool relative, PathPoint origin) const {
    return relative ? PathPoint{origin.x + x, origin.y + y} : PathPoint{x, y};
  }

  void add(PathElement::Kind kind, PathPoint a, PathPoint b = {}, PathPoint c = {}) {
    path_.elements.push_back({kind, {a, b, c}});
  }

  void runCommand() {
    const char letter = *command_;
    const bool relative = letter >= 'a' && letter <= 'z';
    double n[6];
    switch (letter) {
      case 'M':
      case 'm': {
        bool started = false;
        while (group(2, n)) {
          const PathPoint to = point(n[0], n[1], relative, current_);
          if (!started) {
            add(PathElement::Kind::moveTo, to);
            subpathStart_ = to;
            started = true;
          } else {
            add(PathElement::Kind::lineTo, to);
          }
          current_ = to;
        }
        if (started) {
          command_ = relative ? 'l' : 'L';
          control_.reset();
        }
        return;
      }
      case 'L':
      case 'l':
        while (group(2, n)) {
          current_ = point(n[0], n[1], relative, current_);
          add(PathElement::Kind::lineTo, current_);
        }
        control_.reset();
        return;
      case 'H':
      case 'h':
        while (group(1, n)) {
          current_ = {relative ? current_.x + n[0] : n[0], current_.y};
          add(PathElement::Kind::lineTo, current_);
        }
        control_.reset();
        return;
      case 'V':
      case 'v':
        while (group(1, n)) {
          current_ = {current_.x, relative ? current_.y + n[0] : n[0]};
          add(PathElement::Kind::lineTo, current_);
        }
        control_.reset();
        return;
      case 'C':
      case 'c':
        while (group(6, n)) {
          const PathPoint c1 = point(n[0], n[1], relative, current_);
          const PathPoint c2 = point(n[2], n[3], relative, current_);
          const PathPoint to = point(n[4], n[5], relative, current_);
          add(PathElement::Kind::cubicTo, c1, c2, to);
          control_ = Control{c2, true};
          current_ = to;
        }
        return;
      case 'S':
      case 's':
        while (group(4, n)) {
          const PathPoint c1 = control_ && control_->cubic ? reflected(control_->point) : current_;
          const PathPoint c2 = point(n[0], n[1], relative, current_);
          const PathPoint to = point(n[2], n[3], relative, current_);
          add(PathElement::Kind::cubicTo, c1, c2, to);
          control_ = Control{c2, true};
          current_ = to;
        }
        return;
      case 'Q':
      case 'q':
        while (group(4, n)) {
          const PathPoint c = point(n[0], n[1], relative, current_);
          const PathPoint to = point(n[2], n[3], relative, current_);
          add(PathElement::Kind::quadTo, c, to);
          control_ = Control{c, false};
          current_ = to;
        }
        return;
      case 'T':
      case 't':
        while (group(2, n)) {
          const PathPoint c = control_ && !control_->cubic ? reflected(control_->point) : current_;
          const PathPoint to = point(n[0], n[1], relative, current_);
          add(PathElement::Kind::quadTo, c, to);
          control_ = Control{c, false};
          current_ = to;
        }
        return;
      case 'Z':
      case 'z':
        add(PathElement::Kind::close, {});
        current_ = subpathStart_;
        control_.reset();
        return;
      default:
        return;  // not a command: draws nothing
    }
  }

  PathPoint reflected(PathPoint p) const { return {2 * current_.x - p.x, 2 * current_.y - p.y}; }

  struct Control {
    PathPoint point;
    bool cubic = false;
  };

  Tokens tokens_;
  std::optional<char> command_;
  PathPoint current_;
  PathPoint subpathStart_;
  std::optional<Control> control_;
  Path path_;
};

int pointCount(PathElement::Kind kind) {
  switch (kind) {
    case PathElement::Kind::moveTo:
    case PathElement::Kind::lineTo:
      return 1;
    case PathElement::Kind::quadTo:
      return 2;
    case PathElement::Kind::cubicTo:
      return 3;
    case PathElement::Kind::close:
      return 0;
  }
  return 0;
}

}  // namespace

bool PathElement::operator==(const PathElement& other) const {
  if (kind != other.kind)
    return false;
  const int count = pointCount(kind);
  for (int i = 0; i < count; ++i) {
    if (!(points[i] == other.points[i]))
      return false;
  }
  return true;
}

std::optional<PathRect> Path::boundingBox() const {
  bool any = false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (const auto& element : elements) {
    for (int i = 0; i < pointCount(element.kind); ++i) {
      const PathPoint& p = element.points[i];
      if (!any) {
        minX = maxX = p.x;
        minY = maxY = p.y;
        any = true;
      } else {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
      }
    }
  }
  if (!any)
    return std::nullopt;
  return PathRect{minX, minY, maxX - minX, maxY - minY};
}

Path Path::translated(double dx, double dy) const {
  Path moved = *this;
  for (auto& element : moved.elements) {
    for (int i = 0; i < pointCount(element.kind); ++i) {
      element.points[i].x += dx;
      element.points[i].y += dy;
    }
  }
  return moved;
}

std::vector<std::string_view> tokenizePathData(std::string_view text) {
  std::vector<std::string_view> tokens;
  for (Tokens found(text); !found.done(); found.next())
    tokens.push_back(found.current());
  return tokens;
}

std::optional<Path> parsePathData(std::string_view text) {
  Tokens tokens(text);
  if (tokens.done())
    return std::nullopt;
  return Parser(tokens).run();
}

Path translatedIntoDisplay(const Path& path, const std::optional<PathRect>& displayFrame) {
  if (!displayFrame || (displayFrame->x == 0 && displayFrame->y == 0))
    return path;
  const auto box = path.boundingBox();
  if (!box)
    return path;
  if (box->x >= 0 && box->y >= 0 && box->x + box->width <= displayFrame->width &&
      box->y + box->height <= displayFrame->height)
    return path;
  return path.translated(-displayFrame->x, -displayFrame->y);
}

}  // namespace orvanta
