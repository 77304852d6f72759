#include "platform/x11/png_encoder.h"

#include <png.h>

#include <cstring>

namespace platform {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

struct ReadSource {
  const std::vector<uint8_t>* bytes;
  size_t offset;
};

void readBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<ReadSource*>(png_get_io_ptr(png));
  if (source->offset + length > source->bytes->size())
    png_error(png, "truncated PNG");
  std::memcpy(data, source->bytes->data() + source->offset, length);
  source->offset += length;
}

// libpng reports an error through this and then jumps back to the setjmp of the decoder.
void keepError(png_structp png, png_const_charp message) {
  if (auto* error = static_cast<std::string*>(png_get_error_ptr(png)))
    *error = message;
  png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// The decoder proper. libpng writes its reason into `error` from inside the jump, so the text lives in the
// caller's frame, outside the one that setjmp returns to twice.
std::optional<Image> decodeInto(const std::vector<uint8_t>& bytes, std::string& error) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    error = "not a PNG";
    return std::nullopt;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, keepError, ignoreWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = "cannot create the PNG decoder";
    return std::nullopt;
  }
  ReadSource source{&bytes, 0};
  // Both made before setjmp: a failure jumps back over any destructor, so they are freed by hand.
  Image* result = new Image();
  auto* rows = new std::vector<png_bytep>();
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    delete rows;
    delete result;
    return std::nullopt;
  }
  png_set_read_fn(png, &source, readBytes);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  int width = static_cast<int>(png_get_image_width(png, info));
  int height = static_cast<int>(png_get_image_height(png, info));
  if (width <= 0 || height <= 0 || width > 32768 || height > 32768 ||
      png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
    png_error(png, "unsupported PNG");
  // Each side is bounded above, their product only here: the header alone decides the allocation below.
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxPngPixels)
    png_error(png, "picture too large");
  *result = Image(width, height);
  rows->resize(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    (*rows)[static_cast<size_t>(y)] = result->pixel(0, y);
  png_read_image(png, rows->data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  Image decoded = std::move(*result);
  delete rows;
  delete result;
  return decoded;
}

}  // namespace

orvanta::Expected<std::vector<uint8_t>> encodePng(const Image& image) {
  if (!image.valid())
    return orvanta::Error{"invalid picture"};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, &info);
    return orvanta::Error{"cannot create the PNG encoder"};
  }
  std::vector<uint8_t> out;
  std::vector<png_const_bytep> rows(static_cast<size_t>(image.height));
  // libpng reports failures by longjmp; nothing with a destructor is created between here and the end.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return orvanta::Error{"PNG encoding failed"};
  }
  png_set_write_fn(png, &out, appendBytes, flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  for (int y = 0; y < image.height; ++y)
    rows[static_cast<size_t>(y)] = image.pixel(0, y);
  png_set_rows(png, info, const_cast<png_bytepp>(rows.data()));
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

orvanta::Expected<Image> decodePng(const std::vector<uint8_t>& bytes) {
  std::string error;
  auto decoded = decodeInto(bytes, error);
  if (!decoded)
    return orvanta::Error{std::move(error)};
  return *std::move(decoded);
}

}  // namespace platform
