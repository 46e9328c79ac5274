#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>

namespace tavrel::ui {

// Paints a captioned frame on a container widget, over a background copied
// from the part of the container's parent that lies under it, so that the
// container looks transparent over the parent's background picture even when
// it fills its own background.
//
// The composed picture is the container's retained background: every repaint
// of the container shows it, and it is composed again only when the container
// moves, shrinks, is repainted beyond the area it last showed, or when its
// palette, style or font or a screen changes (or on an explicit Refresh).
//
// Colours are 32-bit values, 0x00BBGGRR for a direct colour and 0x80000000 + n
// for the desktop's colour n; -1 selects the default of each colour.
class cTransParentFrame {
  public:
    cTransParentFrame();
    ~cTransParentFrame();
    cTransParentFrame(const cTransParentFrame&) = delete;
    cTransParentFrame& operator=(const cTransParentFrame&) = delete;

    // Binds the painter to a container (forgetting any previous one and its
    // caption) and resets the caption position, border style (etched), flat
    // caption and colours. Neither hooks nor draws: the next Refresh does.
    // The painter never keeps the container alive.
    void Attach(QWidget* container);
    // Stops painting and forgets the container.
    void Detach();

    // Setting these does not redraw.
    const QString& Caption() const { return caption_; }
    void Caption(const QString& caption) { caption_ = caption; }
    // 0 or less: no border; 1: one line; 2 and more: etched.
    int BorderStyle() const { return borderStyle_; }
    void BorderStyle(int style) { borderStyle_ = style; }
    // The highlight colour is taken only while the border is etched.
    void SetBorderColors(std::int32_t shadow, std::int32_t highlight);
    bool FlatCaption() const { return !raisedCaption_; }
    void FlatCaption(bool isFlat) { raisedCaption_ = !isFlat; }
    // The highlight colour is taken only while the caption is raised.
    void SetTextColors(std::int32_t shadow, std::int32_t highlight);
    // 0 top left, 1 top centre, 2 top right, 3 bottom left, 4 bottom centre,
    // 5 bottom right; above 5 acts as 5, below 0 as 2.
    int Align() const { return align_; }
    void Align(int alignment) { align_ = alignment; }

    // The first call after Attach starts watching the container and asks for
    // a repaint, which composes it; later calls compose at once. Does nothing
    // while detached.
    void Refresh();

    // The attached container; null while detached or once it was destroyed.
    QWidget* container() const { return container_; }

  private:
    class ContainerHook;

    void Unhook();
    // The container's events, seen before the container handles them.
    void ContainerWndProc(QWidget& container, QEvent& event);
    void PaintRetained(QWidget& container, const QRect& updateArea);
    void Compose(QWidget& container);
    static QPixmap ParentBackground(QWidget& container, QWidget& parent);
    void DrawFrame(QWidget& container, QPixmap& picture) const;

    std::unique_ptr<ContainerHook> hook_;
    QPointer<QWidget> container_;
    std::int32_t textHighlight_ = 0;
    std::int32_t borderHighlight_ = 0;
    std::int32_t textColor_ = 0;
    std::int32_t borderShadow_ = 0;
    int paintedWidth_ = 0;
    int paintedHeight_ = 0;
    int align_ = 0;
    int borderStyle_ = 0;
    bool raisedCaption_ = false;
    QString caption_;
    bool composing_ = false;
};

} // namespace tavrel::ui
