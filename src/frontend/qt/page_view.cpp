/*
 * Shows one page read from a file inside a scroll area, sized according to a zoom setting. show()
 * reads the file only when its name changes, then layoutCanvas() sizes the inner PageCanvas from
 * the page's dimensions and the zoom, and the canvas paints the page. PageCanvas reads the view's
 * page_, file_ and event_ directly. Left clicks and Page Up/Down are passed to event_ as
 * EvAccepted, EvPageUp and EvPageDown when a handler is set.
 */
#include "frontend/qt/page_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <cstdlib>

#include "runtime/report/render/painter.h"
#include "runtime/text/text.h"
#include "runtime/window/window.h"

namespace qtfe {

class PageCanvas : public QWidget {
public:
    explicit PageCanvas(PageView* view) : QWidget(nullptr), view_(view) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setCursor(Qt::PointingHandCursor);  // a click zooms in or out
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        const auto& page = view_->page_;
        // Nothing is drawn before a file is shown, or for a page with no size; the latter also
        // keeps the aspect division below from dividing by zero.
        if (view_->file_.empty() || page.width <= 0 || page.height <= 0) return;
        // The page keeps its proportions, centred in the room it has.
        const qreal aspect = static_cast<qreal>(page.height) / static_cast<qreal>(page.width);
        // The page is fitted to the width first, then to the height if it is too tall: a 8500 by
        // 11000 page on a 600 by 500 canvas gives h 776, cut to 500, so w is 386 and the page
        // starts at x 107.
        qreal w = width(), h = w * aspect;
        if (h > height()) {
            h = height();
            w = h / aspect;
        }
        const QRectF target((width() - w) / 2, (height() - h) / 2, w, h);
        rt::report::render::paintPage(p, page, target);
        p.setPen(QPen(Qt::black, 0));
        p.setBrush(Qt::NoBrush);
        // The outline is drawn after the page so it lies on top, pulled in by one pixel so the
        // right and bottom edges fall inside the target.
        p.drawRect(target.adjusted(0, 0, -1, -1));
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && view_->event_) view_->event_(rt::EvAccepted);
    }

private:
    PageView* view_;
};

PageView::PageView(QWidget* parent) : QScrollArea(parent), canvas_(new PageCanvas(this)) {
    setWidget(canvas_);
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Dark);
}

void PageView::show(const std::string& file, const std::string& zoom) {
    if (file != file_) {
        file_ = file;
        rt::report::readPageFile(file, page_);  // unreadable: a blank page at Letter size
    }
    zoom_ = zoom;
    layoutCanvas();
    canvas_->update();
}

void PageView::layoutCanvas() {
    const QSize room = maximumViewportSize();
    // Page sizes are in thousandths of an inch, so 8500 is 8.5 inches.
    const double inchesW = page_.width / 1000.0, inchesH = page_.height / 1000.0;
    if (zoom_.empty()) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        canvas_->resize(room);
    } else if (zoom_ == "width") {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The vertical scroll bar's width is set aside up front, so the canvas still fits once the
        // bar appears for a tall page; std::max keeps the canvas at least one pixel.
        const int w = room.width() - verticalScrollBar()->sizeHint().width();
        canvas_->resize(std::max(1, w), std::max(1, static_cast<int>(w * inchesH / inchesW)));
    } else {
        // Any other zoom is a factor at 96 pixels per inch, 1.0 when it does not parse and clamped
        // to 0.05 to 10: "1.5" on 8.5 inches gives 1224 pixels.
        const double f = std::clamp(rt::parseDecimal(zoom_).value_or(1.0), 0.05, 10.0);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        canvas_->resize(std::max(1, static_cast<int>(inchesW * 96 * f)), std::max(1, static_cast<int>(inchesH * 96 * f)));
    }
}

// The fit modes depend on the viewport's size, so the canvas is sized again on every resize.
void PageView::resizeEvent(QResizeEvent* e) {
    QScrollArea::resizeEvent(e);
    layoutCanvas();
}

void PageView::keyPressEvent(QKeyEvent* e) {
    // Without a handler the keys fall through and scroll the area as usual.
    if (e->key() == Qt::Key_PageUp && event_) return event_(rt::EvPageUp);
    if (e->key() == Qt::Key_PageDown && event_) return event_(rt::EvPageDown);
    QScrollArea::keyPressEvent(e);
}

}  // namespace qtfe
