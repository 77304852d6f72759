#include "client/media/remote_control/qt/privacy_curtain_window_qt.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

#include "client/ui/foundation/ov_colors.h"

namespace orvanta {

namespace {

QColor toQColor(const ColorValue& value) {
  return QColor::fromRgbF(value.red, value.green, value.blue, value.alpha);
}

// Image size, spacing and font size by the window's width.
struct Layout {
  int image;
  int spacing;
  double fontSize;
};
Layout layoutFor(int width) {
  if (width >= 2560)
    return {240, 100, 45};
  if (width >= 1440)
    return {200, 50, 36};
  return {160, 30, 23.4};
}

}  // namespace

PrivacyCurtainRasterWindow::Colors defaultCurtainColors() {
  const OVColors palette(false);
  return {toQColor(palette.privacyCurtainBackground), toQColor(palette.privacyCurtainForeground)};
}

PrivacyCurtainRasterWindow::PrivacyCurtainRasterWindow(Colors colors) : colors_(std::move(colors)) {
  setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint |
           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
  setTitle(accessibleLabel());
  // The annotation overlays (whiteboard, laser pointer) raise such windows back above themselves.
  setProperty("orvantaAboveOverlays", true);
  create();
}

void PrivacyCurtainRasterWindow::setMessageText(const QString& text) {
  message_ = text;
  update();
}

void PrivacyCurtainRasterWindow::setContentOpacity(double opacity) {
  contentOpacity_ = opacity;
  update();
}

void PrivacyCurtainRasterWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(QRect(QPoint(0, 0), size()), colors_.background);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(contentOpacity_);
  const Layout layout = layoutFor(width());
  const int textHeight = 200;
  const int top = (height() - layout.image - layout.spacing - textHeight) / 2;
  const double left = (width() - layout.image) / 2.0;
  const double s = layout.image;
  // A shield outline with a person inside.
  QPainterPath shield;
  shield.moveTo(left + s * 0.5, top);
  shield.lineTo(left + s * 0.9, top + s * 0.15);
  shield.lineTo(left + s * 0.9, top + s * 0.45);
  shield.cubicTo(left + s * 0.9, top + s * 0.75, left + s * 0.7, top + s * 0.92, left + s * 0.5, top + s);
  shield.cubicTo(left + s * 0.3, top + s * 0.92, left + s * 0.1, top + s * 0.75, left + s * 0.1,
                 top + s * 0.45);
  shield.lineTo(left + s * 0.1, top + s * 0.15);
  shield.closeSubpath();
  painter.setPen(QPen(colors_.foreground, s * 0.06));
  painter.drawPath(shield);
  painter.setBrush(colors_.foreground);
  painter.setPen(Qt::NoPen);
  painter.drawEllipse(QPointF(left + s * 0.5, top + s * 0.4), s * 0.1, s * 0.1);
  painter.drawChord(QRectF(left + s * 0.3, top + s * 0.55, s * 0.4, s * 0.3), 0, 180 * 16);

  QFont font = painter.font();
  font.setPointSizeF(layout.fontSize);
  painter.setFont(font);
  painter.setPen(colors_.foreground);
  const int textWidth = static_cast<int>(width() * 0.6);
  painter.drawText(
      QRect((width() - textWidth) / 2, top + layout.image + layout.spacing, textWidth, textHeight),
      Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, message_);
}

PrivacyCurtainWindowQt::PrivacyCurtainWindowQt(PrivacyCurtainRasterWindow::Colors colors)
    : window_(std::make_unique<PrivacyCurtainRasterWindow>(std::move(colors))) {}

PrivacyCurtainWindowQt::~PrivacyCurtainWindowQt() {
  *alive_ = false;
}

void PrivacyCurtainWindowQt::setFrame(const StreamingDisplay::Rect& frame) {
  if (window_)
    window_->setGeometry(QRect(static_cast<int>(frame.x), static_cast<int>(frame.y),
                               static_cast<int>(frame.width), static_cast<int>(frame.height)));
}

void PrivacyCurtainWindowQt::refit(const StreamingDisplay::Rect& frame) {
  if (!window_)
    return;
  const QRect target(static_cast<int>(frame.x), static_cast<int>(frame.y), static_cast<int>(frame.width),
                     static_cast<int>(frame.height));
  if (window_->geometry() == target)
    return;
  // Hide the content at once, resize a moment later, then fade the content back in.
  window_->setContentOpacity(0.0);
  auto* raw = window_.get();
  std::weak_ptr<bool> alive = alive_;
  QTimer::singleShot(250, raw, [raw, target, alive] {
    if (alive.expired())
      return;
    raw->setGeometry(target);
    QTimer::singleShot(100, raw, [raw, alive] {
      if (alive.expired())
        return;
      auto* fade = new QVariantAnimation(raw);
      fade->setDuration(1000);
      fade->setStartValue(0.0);
      fade->setEndValue(1.0);
      QObject::connect(fade, &QVariantAnimation::valueChanged, raw,
                       [raw](const QVariant& value) { raw->setContentOpacity(value.toDouble()); });
      fade->start(QAbstractAnimation::DeleteWhenStopped);
    });
  });
}

void PrivacyCurtainWindowQt::setMessage(const std::string& message) {
  if (window_)
    window_->setMessageText(QString::fromStdString(message));
}

void PrivacyCurtainWindowQt::show() {
  if (!window_)
    return;
  window_->show();
  window_->raise();
}

void PrivacyCurtainWindowQt::hide() {
  if (window_)
    window_->hide();
}

void PrivacyCurtainWindowQt::close() {
  *alive_ = false;
  window_.reset();
}

uint32_t PrivacyCurtainWindowQt::windowID() const {
  return window_ ? static_cast<uint32_t>(window_->winId()) : 0;
}

}  // namespace orvanta
