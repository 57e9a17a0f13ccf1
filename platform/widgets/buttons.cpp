/*
 * Backs push buttons, glyph buttons, radio buttons and list boxes with toolkit widgets. Each
 * constructor makes a widget that points back at its control and hands it over through GiveWidget;
 * the setters then write to that widget, which itself holds the checked state and the current row.
 * Input travels the other way: the toolkit's signals end in Click, and pointer moves in MouseMove.
 * Glyph buttons are the exception in drawing, as their widget calls back into the control to
 * paint. The property tables at the end let layouts reach the same setters.
 */
#include "platform/widgets/buttons.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>
#include <cmath>

#include "platform/core/properties.h"
#include "platform/core/toolkit_picture.h"
#include "platform/widgets/peer.h"
#include "platform/widgets/toolkit_font.h"

namespace {

// Forwards pointer movement so controls keep the pointer rule's events,
// while the toolkit does the pressing.
template <class Base>
class Peer : public Base {
  public:
    // The owner is kept as a bare pointer, so the control must outlive the events its widget
    // delivers.
    explicit Peer(TWinControl* owner) : owner_(owner) {
        // Without tracking, the toolkit reports moves only while a mouse button is held.
        this->setMouseTracking(true);
        // Stored as a void pointer to TWinControl, so it has to be read back as exactly that type.
        this->setProperty("byeolmuriControl", QVariant::fromValue(static_cast<void*>(owner)));
    }

  protected:
    void mouseMoveEvent(QMouseEvent* e) override {
        Base::mouseMoveEvent(e);
        // Accepted whatever the base class decided, so that the move is not passed on to the
        // parent widget as well.
        e->accept();
        const QPoint pt = e->position().toPoint();
        owner_->MouseMove(ShiftFromQt(e->modifiers(), e->buttons()), pt.x(), pt.y());
    }
    TWinControl* owner_;
};

class ButtonWidget : public Peer<QPushButton> {
  public:
    using Peer::Peer;

  protected:
    // Enter presses the focused button, as Space does.
    void keyPressEvent(QKeyEvent* e) override {
        // The numeric pad's Enter arrives with the keypad modifier set, so that one is masked out;
        // with Shift, Ctrl or Alt held the key goes to the toolkit instead.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
            (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            e->accept();
            click();
            return;
        }
        QPushButton::keyPressEvent(e);
    }
    void paintEvent(QPaintEvent* e) override {
        // Asked at paint time because the TButton constructor makes this widget before the TBitBtn
        // part of the object exists.
        auto* bit = dynamic_cast<TBitBtn*>(owner_);
        if (!bit) return QPushButton::paintEvent(e);
        TCanvas p(this);
        bit->PaintButton(p, isDown(), ShowsDefaultFrame(), hasFocus());
    }
    // Whichever button holds the focus wears the default outline, the
    // default button whenever no other button does: every button of the
    // window is redrawn when the focus moves among them.
    void focusInEvent(QFocusEvent* e) override {
        QPushButton::focusInEvent(e);
        UpdateWindowButtons();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QPushButton::focusOutEvent(e);
        UpdateWindowButtons();
    }

  private:
    // Uses the window's own focus widget, which the window remembers while it is inactive, so the
    // frame does not jump when another window comes to the front. Focus on something other than a
    // push button, such as a radio button, leaves the frame on the default button.
    bool ShowsDefaultFrame() const {
        const QWidget* focus = window()->focusWidget();
        if (focus == this) return true;
        return static_cast<const TButton*>(owner_)->Default() &&
               !qobject_cast<const QPushButton*>(focus);
    }
    void UpdateWindowButtons() {
        for (QPushButton* b : window()->findChildren<QPushButton*>()) b->update();
    }
};

// WCAG's relative luminance of a colour.
double Luminance(const QColor& c) {
    // Undoes the sRGB curve: small values are scaled linearly, the others by a power. For example
    // 128 becomes 0.502 and then about 0.216.
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// Black or white, whichever stands out more against the ground: on every
// ground one of them reaches 3:1, which a focus mark needs to be seen.
QColor MarkOn(const QColor& ground) {
    // Compares the contrast of black, (l + 0.05) / 0.05, with that of white, 1.05 / (l + 0.05).
    // For a grey of 192, l is about 0.527, which gives 11.5 against 1.8 and so black. The two meet
    // near l = 0.18, and a tie goes to black.
    const double l = Luminance(ground);
    return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? QColor(Qt::black) : QColor(Qt::white);
}

class RadioWidget : public Peer<QRadioButton> {
  public:
    using Peer::Peer;

  protected:
    // The whole coloured row takes the pointer, not only the mark and caption.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
    // Keys that MoveInGroup turns down, Space among them, still reach the toolkit, which does the
    // checking for them.
    void keyPressEvent(QKeyEvent* e) override {
        if ((e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
            static_cast<TRadioButton*>(owner_)->MoveInGroup(e->key())) {
            e->accept();
            return;
        }
        QRadioButton::keyPressEvent(e);
    }
    // The style's focus frame all but vanishes on the entries' grey and
    // silver: the classic dotted frame round the caption is drawn instead,
    // in black or white against the entry's own colour.
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        const bool focused = opt.state & QStyle::State_HasFocus;
        // Cleared after it has been read, so that the style draws the mark and caption without a
        // frame of its own.
        opt.state &= ~QStyle::State_HasFocus;
        p.drawControl(QStyle::CE_RadioButton, opt);
        if (!focused) return;
        // Grown by one pixel to keep the dots off the caption, then clipped so that the frame
        // stays inside the widget where the caption fills it.
        const QRect r = style()
                            ->subElementRect(QStyle::SE_RadioButtonFocusRect, &opt, this)
                            .adjusted(-1, -1, 1, 1)
                            .intersected(rect().adjusted(0, 0, -1, -1));
        const QColor mark = MarkOn(palette().color(QPalette::Window));
        // QRect's right and bottom are the last pixels inside it, hence the <= here. The loop for
        // the sides leaves out the corners, which these two rows have already covered.
        for (int x = r.left(); x <= r.right(); ++x)
            for (int y : {r.top(), r.bottom()})
                if ((x + y) % 2 == 0) p.fillRect(x, y, 1, 1, mark);
        for (int y = r.top() + 1; y < r.bottom(); ++y)
            for (int x : {r.left(), r.right()})
                if ((x + y) % 2 == 0) p.fillRect(x, y, 1, 1, mark);
    }
};

class ListWidget : public Peer<QListWidget> {
  public:
    using Peer::Peer;
};

}  // namespace

// ------------------------------------------------------------------ TButton

TButton::TButton(TComponent* owner) : TWinControl(owner) {
    auto* w = new ButtonWidget(this);
    w->setFocusPolicy(Qt::StrongFocus);
    // In a dialog the toolkit would otherwise turn a focused button into the default one by
    // itself, beside the control's own Default property.
    w->setAutoDefault(false);
    // With the widget as context the connection ends when the widget does, so the captured control
    // is not called through it later.
    QObject::connect(w, &QPushButton::clicked, w, [this] { Click(); });
    GiveWidget(*this, w);
    SetTabStop(true);
}

void TButton::SetCaption(const String& caption) {
    TControl::SetCaption(caption);
    // A TBitBtn draws its caption from Caption() itself, so its widget gets no text; the
    // Invalidate below is what brings a new caption onto the screen.
    if (!dynamic_cast<TBitBtn*>(this))
        static_cast<QPushButton*>(WidgetOf(*this))->setText(QString::fromStdString(caption));
    Invalidate();
}

void TButton::FontChanged() {
    ApplyFontToWidget();
    QPalette pal = WidgetOf(*this)->palette();
    pal.setColor(QPalette::ButtonText, Q(Font().Color));
    WidgetOf(*this)->setPalette(pal);
    Invalidate();
}

// ------------------------------------------------------------------ TBitBtn

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {}

// Defined here, where QPixmap is a complete type, as destroying the cached glyph needs.
TBitBtn::~TBitBtn() = default;

void TBitBtn::ChangeScale(int m, int d) {
    TButton::ChangeScale(m, d);
    // A negative margin or spacing means centring and must survive scaling unchanged. A margin of
    // 4 scaled by 3/2 becomes 6.
    if (margin_ > 0) margin_ = MulDiv(margin_, m, d);
    if (spacing_ > 0) spacing_ = MulDiv(spacing_, m, d);
}

namespace {

// One-pixel lines: top and left in one colour, bottom and right in the other;
// the rectangle shrinks by one on every side.
void Edge(QPainter& p, TRect& r, TColor topLeft, TColor bottomRight) {
    // An empty rectangle is left as it is, so edges nested on a tiny button stop instead of
    // turning it inside out.
    if (r.Width() <= 0 || r.Height() <= 0) return;
    // The top and left lines stop one pixel short, which leaves the top-right and bottom-left
    // corners to the second colour. A 75 x 25 rectangle gets a top line of 74 pixels and a right
    // line of 25, and shrinks to 73 x 23.
    p.fillRect(r.Left, r.Top, r.Width() - 1, 1, Q(topLeft));
    p.fillRect(r.Left, r.Top, 1, r.Height() - 1, Q(topLeft));
    p.fillRect(r.Right - 1, r.Top, 1, r.Height(), Q(bottomRight));
    p.fillRect(r.Left, r.Bottom - 1, r.Width(), 1, Q(bottomRight));
    r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
}

// Every other pixel of the rectangle's outline, in a checkerboard phase.
void DottedRect(QPainter& p, const TRect& r, TColor colour) {
    auto dot = [&](int x, int y) {
        // Counted from the rectangle's own corner, so the top-left pixel is always dotted wherever
        // the rectangle lies.
        if ((x - r.Left + y - r.Top) % 2 == 0) p.fillRect(x, y, 1, 1, Q(colour));
    };
    for (int x = r.Left; x < r.Right; ++x) {
        dot(x, r.Top);
        dot(x, r.Bottom - 1);
    }
    for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
        dot(r.Left, y);
        dot(r.Right - 1, y);
    }
}

}  // namespace

void TBitBtn::PaintButton(TCanvas& p, bool down, bool framed, bool focused) const {
    TRect r{0, 0, Width(), Height()};
    p.fillRect(r.Left, r.Top, r.Width(), r.Height(), Q(clBtnFace));
    // Each Edge shrinks r, so the order of the calls is the order of the rings from the outside
    // in; the frame pushes the bevel one pixel inwards.
    if (framed) Edge(p, r, cl3DDkShadow, cl3DDkShadow);
    if (down) {
        Edge(p, r, clBtnShadow, clBtnShadow);
    } else {
        Edge(p, r, clBtnHighlight, cl3DDkShadow);
        Edge(p, r, cl3DLight, clBtnShadow);
    }
    // The saved state keeps the one-pixel shift of a pressed button to the glyph and caption; the
    // focus dots below stay in place.
    p.save();
    if (down) p.translate(1, 1);
    PaintContent(p);
    p.restore();
    // Measured from the full button and not from r, so the dots do not move when the frame comes
    // or goes.
    if (focused) DottedRect(p, {4, 4, Width() - 4, Height() - 4}, cl3DDkShadow);
}

const QPixmap& TBitBtn::TransparentGlyph() const {
    const QImage& image = ImageOf(glyph_);
    // The image's cache key changes when its pixels do, so a replaced or edited glyph is converted
    // again and an unchanged one is not. The returned reference holds until the next such rebuild.
    if (transparentGlyph_ && image.cacheKey() == transparentGlyphKey_) return *transparentGlyph_;
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // The bottom-left pixel names the transparent colour, and every pixel equal to it is cleared,
    // inside the drawing too. The glyph must not be empty; PaintContent calls only when it has a
    // width.
    const QRgb clear = argb.pixel(0, argb.height() - 1);
    for (int y = 0; y < argb.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (line[x] == clear) line[x] = qRgba(0, 0, 0, 0);
    }
    transparentGlyph_ = std::make_unique<QPixmap>(QPixmap::fromImage(argb));
    transparentGlyphKey_ = image.cacheKey();
    return *transparentGlyph_;
}

void TBitBtn::PaintContent(TCanvas& p) const {
    const QFont f = ToQFont(Font());
    const QFontMetrics fm(f);
    const QString text = QString::fromStdString(Caption());
    const int gw = glyph_.Empty() ? 0 : glyph_.Width();
    const int gh = glyph_.Empty() ? 0 : glyph_.Height();
    const int tw = fm.horizontalAdvance(text);
    const int spacing = spacing_ < 0 ? 0 : spacing_;
    int gx;
    int tx;
    // With a negative margin, glyph and caption are centred as one block, and the spacing counts
    // only when both are there. In a width of 100, a glyph of 16, spacing 4 and a caption of 40
    // make 60, so the glyph starts at 20 and the caption at 40.
    if (margin_ < 0) {
        const int total = gw + (gw && tw ? spacing : 0) + tw;
        gx = (Width() - total) / 2;
        tx = gx + gw + (gw && tw ? spacing : 0);
    } else {
        // The caption is centred in the room right of the glyph.
        gx = margin_;
        const int left = gx + gw;
        // Centring applies for a negative spacing only. With width 120, margin 4, glyph 16 and
        // caption 40, left is 20 and the caption starts at 20 + 60 / 2 = 50; a spacing of 4 puts
        // it at 24 instead.
        tx = spacing_ < 0 ? left + (Width() - left - tw) / 2 : left + spacing;
    }
    if (gw) p.drawPixmap(gx, (Height() - gh) / 2, TransparentGlyph());
    p.setFont(f);
    p.setPen(Enabled() ? Q(Font().Color) : QColor(128, 128, 128));
    // drawText takes the baseline, so the ascent is added to the top of the centred line: height
    // 25, line height 15 and ascent 12 give 5 + 12 = 17.
    p.drawText(tx, (Height() - fm.height()) / 2 + fm.ascent(), text);
}

// ------------------------------------------------------------- TRadioButton

TRadioButton::TRadioButton(TComponent* owner) : TWinControl(owner) {
    auto* w = new RadioWidget(this);
    w->setFocusPolicy(Qt::StrongFocus);
    // Buttons fill with the Button role, which styles keep at their own
    // grey; the entry's colour goes in the Window role.
    w->setBackgroundRole(QPalette::Window);
    // The background role has no effect on its own; the widget paints it only when filling is on.
    w->setAutoFillBackground(true);
    // The signal comes for switching off as well, so only the button that becomes checked raises
    // Click, not the one that loses the mark. It also comes when code changes the state, so
    // SetChecked(true) on an unchecked button raises Click too.
    QObject::connect(w, &QRadioButton::toggled, w, [this](bool on) {
        if (on) Click();
    });
    GiveWidget(*this, w);
    SetTabStop(true);
}

bool TRadioButton::Checked() const {
    return static_cast<QRadioButton*>(WidgetOf(*this))->isChecked();
}

void TRadioButton::SetChecked(bool on) {
    static_cast<QRadioButton*>(WidgetOf(*this))->setChecked(on);
}

// The classic radio group: an arrow key moves to the neighbouring button
// of the group (the radio buttons of the same parent, in rows from the
// top) and checks it, which raises its click; Left and Up go back, Right
// and Down on, wrapping round at the ends; Home and End go to the first
// and the last.
bool TRadioButton::MoveInGroup(int qtKey) {
    if (!Parent()) return false;
    std::vector<TRadioButton*> group;
    for (TWinControl* c : Parent()->WinControls())
        if (auto* r = dynamic_cast<TRadioButton*>(c); r && r->Visible() && r->Enabled())
            group.push_back(r);
    // WinControls need not be in screen order, so the group is sorted by row and then by column.
    // Rows are told apart by the exact Top: a button one pixel lower counts as a later row.
    // Buttons at the same place keep their order.
    std::stable_sort(group.begin(), group.end(), [](const TRadioButton* a, const TRadioButton* b) {
        return a->Top() != b->Top() ? a->Top() < b->Top() : a->Left() < b->Left();
    });
    const auto at = std::find(group.begin(), group.end(), this);
    // A button that is itself hidden or disabled is not in the group and has no neighbours to move
    // to.
    if (at == group.end()) return false;
    const std::ptrdiff_t n = std::ssize(group), i = at - group.begin();
    std::ptrdiff_t to;
    switch (qtKey) {
        case Qt::Key_Up:
        case Qt::Key_Left:
            // Adding n keeps the remainder from going negative: from the first of four, (0 + 4 -
            // 1) % 4 is 3, the last.
            to = (i + n - 1) % n;
            break;
        case Qt::Key_Down:
        case Qt::Key_Right:
            to = (i + 1) % n;
            break;
        case Qt::Key_Home:
            to = 0;
            break;
        case Qt::Key_End:
            to = n - 1;
            break;
        default:
            return false;
    }
    TRadioButton* target = group[std::size_t(to)];
    // Focus moves before the check, so the click handler that SetChecked sets off runs with the
    // focus already requested for the new button.
    if (!target->Focused()) target->SetFocus();
    target->SetChecked(true);
    return true;
}

void TRadioButton::SetCaption(const String& caption) {
    TControl::SetCaption(caption);
    static_cast<QRadioButton*>(WidgetOf(*this))->setText(QString::fromStdString(caption));
}

void TRadioButton::FontChanged() {
    ApplyFontToWidget();
    QPalette pal = WidgetOf(*this)->palette();
    pal.setColor(QPalette::WindowText, Q(Font().Color));
    WidgetOf(*this)->setPalette(pal);
}

void TRadioButton::ColorChanged() {
    QPalette pal = WidgetOf(*this)->palette();
    // Has to be the Window role, the one the constructor chose for the background; MarkOn reads
    // the same role to pick the colour of the focus dots.
    pal.setColor(QPalette::Window, Q(Color()));
    WidgetOf(*this)->setPalette(pal);
}

// ------------------------------------------------------------------ TListBox

TListBox::TListBox(TComponent* owner) : TWinControl(owner) {
    auto* w = new ListWidget(this);
    w->setSelectionMode(QAbstractItemView::SingleSelection);
    w->setFocusPolicy(Qt::StrongFocus);
    w->setFrameShape(QFrame::NoFrame);
    w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    GiveWidget(*this, w);
    SetTabStop(true);
    SetColor(clWindow);
}

void TListBox::SetItems(const std::vector<String>& items) {
    // SetItemHeight passes items_ itself in here, which is harmless, as assigning a vector to
    // itself leaves it unchanged.
    items_ = items;
    auto* w = static_cast<QListWidget*>(WidgetOf(*this));
    // Clearing also drops the current row, so a caller that wants to keep the selection must set
    // it again.
    w->clear();
    for (const String& s : items_) {
        // Giving the list as parent both appends the item and hands it over to the list, which
        // deletes it in clear().
        auto* it = new QListWidgetItem(QString::fromStdString(s), w);
        it->setSizeHint(QSize(0, itemHeight_));
    }
}

int TListBox::ItemIndex() const {
    return static_cast<QListWidget*>(WidgetOf(*this))->currentRow();
}

void TListBox::SetItemIndex(int i) {
    auto* w = static_cast<QListWidget*>(WidgetOf(*this));
    // -1 is allowed and selects nothing; with three items the valid range is -1 to 2.
    if (i < -1 || i >= w->count())
        throw Exception("List index out of bounds (" + std::to_string(i) + ")");
    w->setCurrentRow(i);
}

void TListBox::SetItemHeight(int h) {
    itemHeight_ = h;
    // The height is stored in each item, so the rows are built afresh, which loses the selection.
    // ChangeScale comes through here too.
    SetItems(items_);
}

void TListBox::ChangeScale(int m, int d) {
    TWinControl::ChangeScale(m, d);
    SetItemHeight(MulDiv(itemHeight_, m, d));
}

void TListBox::FontChanged() {
    ApplyFontToWidget();
    QPalette pal = WidgetOf(*this)->palette();
    pal.setColor(QPalette::Text, Q(Font().Color));
    WidgetOf(*this)->setPalette(pal);
    // The inactive highlighted text takes the font's colour, so the colours that ColorChanged sets
    // must be worked out again.
    ColorChanged();
}

void TListBox::ColorChanged() {
    QPalette pal = WidgetOf(*this)->palette();
    pal.setColor(QPalette::Base, Q(Color()));
    // The selection shows while the list has the focus only.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, Q(Color()));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, Q(Font().Color));
    WidgetOf(*this)->setPalette(pal);
}

const TPropertyTable& TButton::Table() {
    using R = const TPropertyReader&;
    // Built at the first call and kept for the run; it refers to the base class's table by
    // address, which is kept the same way.
    static const TPropertyTable table =
        TProperties<TButton>(&TWinControl::Table())
            .Set("Default", [](TButton& b, R r) { b.SetDefault(r.Bool()); })
            .Set("Cancel", [](TButton& b, R r) { b.SetCancel(r.Bool()); });
    return table;
}

const TPropertyTable& TBitBtn::Table() {
    using R = const TPropertyReader&;
    const auto glyph = [](TBitBtn& b, R r) {
        r.Picture(b.Glyph(), TPicture::Kind::Palette256);
        // The picture is read straight into the glyph, past any setter of the button, so the
        // redraw has to be asked for here.
        b.Invalidate();
    };
    // Both spellings of the glyph property share one reader. Margin and Spacing accept -1, the
    // value that PaintContent takes as centring.
    static const TPropertyTable table =
        TProperties<TBitBtn>(&TButton::Table())
            .Set("Glyph.Data", glyph)
            .Set("Glyph", glyph)
            .Set("Margin", [](TBitBtn& b, R r) { b.SetMargin(static_cast<int>(r.Int(-1, 1000))); })
            .Set("Spacing",
                 [](TBitBtn& b, R r) { b.SetSpacing(static_cast<int>(r.Int(-1, 1000))); });
    return table;
}

const TPropertyTable& TRadioButton::Table() {
    // Checked goes through SetChecked, so a layout that checks a button raises its Click while it
    // is being read.
    static const TPropertyTable table =
        TProperties<TRadioButton>(&TWinControl::Table())
            .Set("Checked",
                 [](TRadioButton& b, const TPropertyReader& r) { b.SetChecked(r.Bool()); });
    return table;
}

const TPropertyTable& TListBox::Table() {
    using R = const TPropertyReader&;
    // The two properties may come in either order: SetItems uses the height known so far, and
    // SetItemHeight rebuilds the rows already there.
    static const TPropertyTable table = TProperties<TListBox>(&TWinControl::Table())
                                            .Set("Items.Strings",
                                                 [](TListBox& l, R r) {
                                                     // Only a list carries strings in items, so the kind
                                                     // is checked before they are used.
                                                     if (r.Value().kind != LayoutValue::List)
                                                         r.Fail("expected a list of strings");
                                                     l.SetItems(r.Value().items);
                                                 })
                                            .Set("ItemHeight", [](TListBox& l, R r) {
                                                l.SetItemHeight(static_cast<int>(r.Int(1, 1000)));
                                            });
    return table;
}

void RegisterButtonControls() {
    RegisterComponentClass<TButton>();
    RegisterComponentClass<TBitBtn>();
    RegisterComponentClass<TRadioButton>();
    RegisterComponentClass<TListBox>();
}
