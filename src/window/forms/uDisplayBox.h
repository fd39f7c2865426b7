#pragma once

#include <QWidget>

class TPedigreeForm;

/**
 * The pedigree window's drawing area. It paints through the window's painting routine and hands
 * its mouse events, in its own coordinates, to the window.
 */
class TDisplayBox : public QWidget
{
    Q_OBJECT
public:
    explicit TDisplayBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    /** The window this area belongs to; null while it is not placed in one. */
    TPedigreeForm *form() const;
};
