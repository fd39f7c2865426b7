#pragma once

class QLabel;
class QWidget;

/**
 * Puts the order dates are typed in (typedDateOrder) in a label right of a date box, sharing the
 * box's place in its layout; the label is named after the box with "OrderLbl" ("DOBEBOrderLbl").
 * The box keeps its parent and its place in the tab order. A typed box whose order is not year
 * first adds in the label's tip that ISO 8601 is read as well. Null for a box outside a layout.
 */
QLabel *showDateOrderBeside(QWidget *box);
