/*
 * Turns the program's published requests (message boxes, pop-up menus, file, folder, colour, font
 * and printer dialogs) into Qt widgets and hands each answer back to the runtime. sync() is called
 * with the full published list: it opens each new request once and removes widgets whose request
 * is no longer published. Every dialog goes through present(), which connects its finished signal
 * to finish(); finish() answers through rt::answer at most once, deletes the widget and schedules
 * a refresh. shown_ holds, per request id, the asking thread and window, the widget and whether it
 * has been answered or blocks its thread, which busyThreads() and raiseFor() read.
 */
#include "frontend/qt/requests.h"

#include <QColorDialog>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "frontend/qt/qt_frontend.h"
#include "frontend/qt/units.h"
#include "runtime/files/folder.h"
#include "runtime/report/print.h"
#include "runtime/window/frontend.h"

namespace qtfe {

namespace {

// The font chooser inside the dialog below: Escape and Enter in it end the whole dialog, which
// would otherwise stay open around an emptied chooser.
class EmbeddedFontDialog : public QFontDialog {
public:
    EmbeddedFontDialog(QDialog* outer) : QFontDialog(outer), outer_(outer) {}
    // Forwarding to the outer dialog makes Escape or Enter in the chooser end the whole dialog
    // with that result, instead of hiding only the embedded chooser.
    void done(int result) override { outer_->done(result); }
private:
    QDialog* outer_;
};

// The font dialog of the original platform also picks the text colour.
class FontColorDialog : public QDialog {
public:
    // The chooser sits above a colour row and an OK/Cancel box; it starts on the face that f's
    // name resolves to, and the colour starts at f.color, or black when that is not a valid
    // colour.
    FontColorDialog(const rt::Font& f, QWidget* parent) : QDialog(parent) {
        auto* lay = new QVBoxLayout(this);
        fonts_ = new EmbeddedFontDialog(this);
        // As a plain widget the font dialog is embedded in the layout rather than opening a window
        // of its own; it has no buttons of its own because the outer box supplies OK and Cancel.
        fonts_->setWindowFlags(Qt::Widget);
        fonts_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
        // "Arial" is an alias here: the dialog lists the face it resolves to.
        const QFont wanted = windowFont(f);
        resolvedFamily_ = QFontInfo(wanted).family();
        askedName_ = f.name;
        QFont shown = wanted;
        shown.setFamily(resolvedFamily_);
        fonts_->setCurrentFont(shown);
        lay->addWidget(fonts_);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Colour:"), this));
        colorButton_ = new QPushButton(this);
        colorButton_->setMinimumWidth(80);
        row->addWidget(colorButton_);
        row->addStretch(1);
        lay->addLayout(row);
        auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        lay->addWidget(box);
        connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
        color_ = toColor(f.color);
        if (!color_.isValid()) color_ = Qt::black;
        showColor();
        // The colour dialog opens without blocking and deletes itself on close; only a selected
        // colour changes color_, so cancelling keeps the old one.
        connect(colorButton_, &QPushButton::clicked, this, [this] {
            auto* d = new QColorDialog(color_, this);
            d->setAttribute(Qt::WA_DeleteOnClose);
            connect(d, &QColorDialog::colorSelected, this, [this](const QColor& c) {
                color_ = c;
                showColor();
            });
            d->open();
        });
    }

    rt::Font result() const {
        const QFont q = fonts_->currentFont();
        rt::Font f;
        // If the family chosen is still the one the asked name resolved to, the asked name goes
        // back unchanged, so an alias survives an untouched dialog; any other family is returned
        // as Qt names it.
        f.name = q.family() == resolvedFamily_ && !askedName_.empty() ? askedName_ : ss(q.family());
        // pointSize() is -1 for a font sized in pixels, which is returned as 0.
        f.size = q.pointSize() > 0 ? q.pointSize() : 0;
        f.weight = q.weight();
        f.italic = q.italic();
        f.color = fromColor(color_);
        return f;
    }

private:
    // The button shows the colour's "#rrggbb" name over that colour, in white on dark colours
    // (lightness below 128) and black otherwise; autoFillBackground is needed for the Button
    // colour to be painted.
    void showColor() {
        colorButton_->setText(color_.name());
        QPalette pal = colorButton_->palette();
        pal.setColor(QPalette::Button, color_);
        pal.setColor(QPalette::ButtonText, color_.lightness() < 128 ? Qt::white : Qt::black);
        colorButton_->setPalette(pal);
        colorButton_->setAutoFillBackground(true);
    }
    QFontDialog* fonts_;
    QPushButton* colorButton_;
    QColor color_;
    QString resolvedFamily_;
    std::string askedName_;
};

// Icons not listed here show no icon.
QMessageBox::Icon boxIcon(rt::Icon i) {
    switch (i) {
    case rt::Icon::Exclamation: return QMessageBox::Warning;
    case rt::Icon::Question: return QMessageBox::Question;
    case rt::Icon::Hand: return QMessageBox::Critical;
    case rt::Icon::Asterisk: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Patterns are split on semicolons, commas and spaces, "*.*" becomes "*", and upper and lower case
// forms are added: "*.CSV;*.txt" gives "*.CSV", "*.csv", "*.txt", "*.TXT".
QStringList patternsOf(const QString& list) {
    QStringList out;
    for (QString p : list.split(QRegularExpression(QStringLiteral("[;, ]+")), Qt::SkipEmptyParts)) {
        if (p == QStringLiteral("*.*")) p = QStringLiteral("*");
        out << p;
        // Names on this system are case-sensitive; the patterns were written for one that is not.
        const QString upper = p.toUpper(), lower = p.toLower();
        if (upper != p && !out.contains(upper)) out << upper;
        if (lower != p && !out.contains(lower)) out << lower;
    }
    return out;
}

// What a file or folder dialog answers: the one path chosen, if any.
rt::Answer chosenPath(const QFileDialog& d, int result) {
    rt::Answer a;
    const QStringList files = d.selectedFiles();
    // The answer is ok only when the dialog was accepted and a path was selected; only the first
    // path is returned.
    a.ok = result == QDialog::Accepted && !files.isEmpty();
    if (a.ok) a.path = ss(files.front());
    return a;
}

}  // namespace

// The filter alternates names and pattern lists separated by '|'; a trailing name without patterns
// is ignored, and so is a pair whose pattern list is empty. "CSV|*.CSV|All|*.*" becomes "CSV
// (*.CSV *.csv);;All (*)".
QString qtFilter(const std::string& filter) {
    const QStringList parts = qs(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts[i].trimmed();
        const QStringList pats = patternsOf(parts[i + 1]);
        if (pats.isEmpty()) continue;
        out << QStringLiteral("%1 (%2)").arg(name, pats.join(' '));
    }
    return out.join(QStringLiteral(";;"));
}

RequestPresenter::RequestPresenter(QtFrontEnd& fe) : fe_(fe) {}

// Each signal is disconnected before the widget is deleted, so a finished signal sent while it is
// destroyed cannot reach finish() on a presenter that is itself going away.
RequestPresenter::~RequestPresenter() {
    for (auto& [id, s] : shown_)
        if (s.w) {
            QObject::disconnect(s.w, nullptr, this, nullptr);
            delete s.w.data();
        }
}

// Raises and activates every unanswered dialog of that thread, used when a click lands on one of
// its blocked windows.
void RequestPresenter::raiseFor(int thread) const {
    for (const auto& [id, s] : shown_)
        if (!s.answered && s.thread == thread && s.w) {
            s.w->raise();
            s.w->activateWindow();
        }
}

QWidget* RequestPresenter::widget(int request) const {
    auto it = shown_.find(request);
    return it == shown_.end() ? nullptr : it->second.w.data();
}

// Answered requests, and menus (whose blocks flag is false), never make a thread busy.
std::set<int> RequestPresenter::busyThreads() const {
    std::set<int> out;
    for (const auto& [id, s] : shown_)
        if (!s.answered && s.blocks) out.insert(s.thread);
    return out;
}

// The asking window's top-level widget, else the frame's main window, else null.
QWidget* RequestPresenter::parentFor(const rt::Request& r) const {
    if (QWidget* w = fe_.requestParent(r.window)) return w;
    return fe_.dialogParent();
}

void RequestPresenter::sync(const std::vector<std::shared_ptr<const rt::Request>>& requests) {
    std::set<int> live;
    for (const auto& r : requests) {
        live.insert(r->id);
        // Only ids not yet in shown_ are shown, so calling sync on every refresh opens each
        // request once; answered entries stay until the runtime stops publishing them.
        if (!shown_.count(r->id)) show(*r);
    }
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (live.count(it->first)) {
            ++it;
            continue;
        }
        // Gone without our answer (the program ended): the dialog goes too.
        if (it->second.w) {
            // The widget is disconnected before it hides, so closing it cannot send an answer for
            // a request that no longer exists.
            QObject::disconnect(it->second.w, nullptr, this, nullptr);
            it->second.w->hide();
            it->second.w->deleteLater();
        }
        it = shown_.erase(it);
    }
}

void RequestPresenter::finish(int id, const rt::Answer& a) {
    auto it = shown_.find(id);
    // A second call for the same id does nothing: a pop-up's delayed 0 answer after a chosen item,
    // or a late signal, is dropped here.
    if (it == shown_.end() || it->second.answered) return;
    it->second.answered = true;
    rt::answer(id, a);
    if (it->second.w) {
        QObject::disconnect(it->second.w, nullptr, this, nullptr);
        // deleteLater, because finish() usually runs from inside the widget's own finished or
        // triggered signal.
        it->second.w->deleteLater();
    }
    // The refresh picks up the runtime's published state after the answer.
    fe_.scheduleRefresh();
}

// answer turns the dialog's result code into an Answer. The dialog is non-modal, so the rest of
// the program keeps its events; the front end's event filter blocks the asking thread's windows
// instead.
void RequestPresenter::present(Shown& s, int id, QDialog* d, std::function<rt::Answer(int)> answer) {
    connect(d, &QDialog::finished, this, [this, id, answer = std::move(answer)](int result) { finish(id, answer(result)); });
    d->setWindowModality(Qt::NonModal);
    // Over the window that asked, which for a frame's child is not the frame's centre. Placed
    // before it shows too, so that a window manager takes the place as the program's own.
    const QRect asking = fe_.windowArea(s.window);
    // Centres the box on the asking window, then clamps it into the screen's available area, its
    // left or top edge winning when the box is larger than the screen: a 200 by 100 box over an
    // area centred at (400, 300) goes to (300, 250).
    auto placeOver = [&] {
        const QRect box = d->frameGeometry();
        QPoint at = asking.center() - QPoint(box.width() / 2, box.height() / 2);
        if (QScreen* scr = d->screen()) {
            const QRect avail = scr->availableGeometry();
            at.setX(std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() - box.width())));
            at.setY(std::clamp(at.y(), avail.top(), std::max(avail.top(), avail.bottom() - box.height())));
        }
        if (at != box.topLeft()) d->move(at);
    };
    // adjustSize gives the box its size before it is placed; it is placed once more after show()
    // in case showing changed its frame geometry.
    if (asking.isValid()) {
        d->adjustSize();
        placeOver();
    }
    d->show();
    if (asking.isValid()) placeOver();
    s.w = d;
}

void RequestPresenter::show(const rt::Request& r) {
    // The entry is made before any widget exists; show() is only reached for ids not yet in
    // shown_.
    Shown& s = shown_[r.id];
    s.thread = r.thread;
    s.window = r.window;
    QWidget* parent = parentFor(r);
    switch (r.kind) {
    case rt::RequestKind::Message: showMessage(s, r, parent); break;
    case rt::RequestKind::Popup:
        // A menu takes the mouse and keys itself: it is not raised as a dialog is.
        showPopup(s, r, parent);
        // Returning here skips the raise and activation below.
        return;
    case rt::RequestKind::OpenFile:
    case rt::RequestKind::SaveFile: showFileDialog(s, r, parent); break;
    case rt::RequestKind::Folder: showFolderDialog(s, r, parent); break;
    case rt::RequestKind::Color: showColorDialog(s, r, parent); break;
    case rt::RequestKind::Font: showFontDialog(s, r, parent); break;
    case rt::RequestKind::Printer: showPrinterDialog(s, r, parent); break;
    }
    if (s.w) {
        s.w->raise();
        s.w->activateWindow();
    }
}

void RequestPresenter::showMessage(Shown& s, const rt::Request& r, QWidget* parent) {
    auto* mb = new QMessageBox(parent);
    mb->setWindowTitle(titleText(r.title));
    mb->setTextFormat(Qt::PlainText);
    mb->setText(qs(r.text));
    mb->setIcon(boxIcon(r.icon));
    QAbstractButton* deflt = nullptr;
    QAbstractButton* escape = nullptr;
    const int escapeValue = rt::escapeValue(r);
    std::vector<QAbstractButton*> buttons;
    for (std::size_t i = 0; i < r.buttons.size(); ++i) {
        // One role for all keeps the program's order of buttons.
        QPushButton* b = mb->addButton(qs(r.buttons[i]), QMessageBox::ActionRole);
        // Buttons without a listed value get their 1-based position: "Yes", "No" with no values
        // answer 1 and 2.
        const int value = i < r.values.size() ? r.values[i] : static_cast<int>(i + 1);
        b->setProperty("qtfeValue", value);
        if (value == r.defaultValue) deflt = b;
        // The first button whose value equals a nonzero escape value becomes the escape button.
        if (escapeValue && value == escapeValue && !escape) escape = b;
        buttons.push_back(b);
    }
    // A box with no buttons gets one OK worth the default value, or 1 when that is 0, which is
    // also its escape button.
    if (buttons.empty()) {
        QPushButton* b = mb->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        b->setProperty("qtfeValue", r.defaultValue ? r.defaultValue : 1);
        buttons.push_back(b);
        escape = b;
    }
    // With no button matching the default value, the first button is the default.
    if (!deflt) deflt = buttons.front();
    mb->setDefaultButton(qobject_cast<QPushButton*>(deflt));
    // Escape and the title bar's close answer the button that cancels; a box without one
    // (its default may delete) ignores both and waits for a choice.
    mb->setEscapeButton(escape);
    // fallback is the answer used when no button was clicked: the escape button's value, else the
    // default value.
    const int fallback = escape ? escape->property("qtfeValue").toInt() : r.defaultValue;
    present(s, r.id, mb, [mb, fallback](int) {
        rt::Answer a;
        QAbstractButton* b = mb->clickedButton();
        a.value = b ? b->property("qtfeValue").toInt() : fallback;
        a.ok = true;
        return a;
    });
}

void RequestPresenter::showPopup(Shown& s, const rt::Request& r, QWidget* parent) {
    const int id = r.id;
    auto* m = new QMenu(parent);
    int n = 0;
    for (const auto& item : r.items) {
        // A "-" item is a separator and takes no number.
        if (item == "-") {
            m->addSeparator();
            continue;
        }
        // Items are numbered from 1 over non-separators, greyed ones included, so a number always
        // matches the item's place among them.
        ++n;
        QString t = qs(item);
        // A leading '~' shows the item greyed and disabled.
        const bool grey = t.startsWith('~');
        if (grey) t.remove(0, 1);
        QAction* a = m->addAction(t);
        a->setEnabled(!grey);
        connect(a, &QAction::triggered, this, [this, id, n] {
            rt::Answer an;
            an.value = n;
            an.ok = true;
            finish(id, an);
        });
    }
    // A chosen item triggers after the menu hides; only a menu left without a choice answers 0.
    connect(m, &QMenu::aboutToHide, this, [this, id] {
        // Delaying to the next event loop pass lets a chosen item's triggered answer arrive first,
        // after which this 0 answer is dropped by finish().
        QTimer::singleShot(0, this, [this, id] { finish(id, rt::Answer{}); });
    });
    // popup() does not block: the answer arrives through the connections above.
    m->popup(QCursor::pos());
    s.w = m;
    s.blocks = false;  // a menu holds the mouse and keys itself while it is open
}

void RequestPresenter::showFileDialog(Shown& s, const rt::Request& r, QWidget* parent) {
    const bool save = r.kind == rt::RequestKind::SaveFile;
    auto* d = new QFileDialog(parent, qs(r.title));
    const QString filter = qtFilter(r.filter);
    if (!filter.isEmpty()) d->setNameFilters(filter.split(QStringLiteral(";;")));
    d->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // An empty path starts at the current folder; a folder path opens there, and a file path opens
    // its folder with the name selected.
    const QString start = qs(rt::absolutePath(r.path.empty() ? std::string(".") : r.path));
    QFileInfo fi(start);
    if (fi.isDir()) {
        d->setDirectory(fi.absoluteFilePath());
    } else {
        d->setDirectory(fi.absolutePath());
        d->selectFile(fi.fileName());
    }
    if (save) {
        // The first pattern of the first filter is taken: "CSV|*.CSV;*.TXT" gives "*.CSV", so the
        // default suffix is "csv"; a pattern with another '*', such as "*.*", sets none.
        const QString first = qs(r.filter).section('|', 1, 1).section(';', 0, 0);
        // The filters name "*.CSV", "*.PSF" and the like; the program's own files end in
        // ".csv", ".psf": a name typed without an extension gets that one.
        if (first.startsWith(QStringLiteral("*.")) && first.indexOf('*', 1) < 0)
            d->setDefaultSuffix(first.mid(2).toLower());
    }
    present(s, r.id, d, [d](int result) { return chosenPath(*d, result); });
}

void RequestPresenter::showFolderDialog(Shown& s, const rt::Request& r, QWidget* parent) {
    auto* d = new QFileDialog(parent, qs(r.title));
    d->setFileMode(QFileDialog::Directory);
    d->setOption(QFileDialog::ShowDirsOnly);
    const QString start = qs(rt::absolutePath(r.path.empty() ? std::string(".") : r.path));
    // A path that is not a folder opens the folder containing it.
    d->setDirectory(QFileInfo(start).isDir() ? start : QFileInfo(start).absolutePath());
    present(s, r.id, d, [d](int result) { return chosenPath(*d, result); });
}

void RequestPresenter::showColorDialog(Shown& s, const rt::Request& r, QWidget* parent) {
    QColor initial = toColor(r.color);
    auto* d = new QColorDialog(initial.isValid() ? initial : QColor(Qt::black), parent);
    if (!r.title.empty()) d->setWindowTitle(qs(r.title));
    present(s, r.id, d, [d](int result) {
        rt::Answer a;
        a.ok = result == QDialog::Accepted;
        // Cancelling answers colour 0.
        a.color = a.ok ? fromColor(d->selectedColor()) : 0;
        return a;
    });
}

void RequestPresenter::showFontDialog(Shown& s, const rt::Request& r, QWidget* parent) {
    auto* d = new FontColorDialog(r.font, parent);
    // An empty title becomes "Font".
    d->setWindowTitle(qs(r.title.empty() ? std::string("Font") : r.title));
    present(s, r.id, d, [d](int result) {
        rt::Answer a;
        a.ok = result == QDialog::Accepted;
        if (a.ok) a.font = d->result();
        return a;
    });
}

void RequestPresenter::showPrinterDialog(Shown& s, const rt::Request& r, QWidget* parent) {
    // Printing to a file is the dialog's PDF output; anything else is a printer by name.
    auto printer = std::make_shared<QPrinter>();
    if (r.toFile || r.path == rt::report::kPdfPrinter) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        // The output file name is set only when printing to a file with a path; the PDF printer
        // name alone leaves it to the dialog.
        if (r.toFile && !r.path.empty()) printer->setOutputFileName(qs(r.path));
    } else if (!r.path.empty()) {
        printer->setPrinterName(qs(r.path));
    }
    auto* d = new QPrintDialog(printer.get(), parent);
    if (!r.title.empty()) d->setWindowTitle(qs(r.title));
    present(s, r.id, d, [printer](int result) {
        rt::Answer a;
        a.ok = result == QDialog::Accepted;
        // A PDF output answers with toFile set and the file name as path; any other accepted
        // choice answers with the printer's name.
        if (a.ok && printer->outputFormat() == QPrinter::PdfFormat) {
            // Whatever its ending, the name handed back is the file to write.
            a.toFile = true;
            a.path = ss(printer->outputFileName());
        } else if (a.ok) {
            a.path = ss(printer->printerName());
        }
        return a;
    });
}

}  // namespace qtfe
