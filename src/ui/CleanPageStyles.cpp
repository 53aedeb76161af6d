/*
 * Builds the Qt style sheets of the clean page, its status line and the item dialogs as plain
 * strings. The helpers in the unnamed namespace hold the rule frames that several looks share; the
 * public functions pick palette constants and sizes for a frame, or fill a longer sheet of their
 * own. Numbered markers in the text are replaced through QString::arg, so the order of the
 * arguments decides which colour lands where. Nothing is stored between calls, so the functions
 * can be called in any order, and the caller applies the result with setStyleSheet.
 */
#include "CleanPageStyles.h"

#include "Theme.h"

namespace sorvane::clean_page_style {

namespace {

using namespace theme;

// Palette constants are plain char texts and pass through here on their way into a sheet. Qt reads
// eight hex digits with the opacity first: a text such as #00FF8840, meant as a green at about 25%
// opacity, would be taken as opacity 00 and vanish.
QString c(const char* color)
{
    return qss_color(QString::fromUtf8(color));
}

// The body is bare declarations, each ended by a semicolon, without selector or braces. Callers
// fill its markers before passing it in.
QString label_rule(const QString& body)
{
    return QStringLiteral("QLabel { %1 }").arg(body);
}

// The one frame of the status line's working and result looks.
QString status_look(const char* text, int font_px, int padding_px, const QString& surface, int radius_px,
                    const QString& border)
{
    // Each arg() call replaces the lowest-numbered marker still left, so the calls must stay in
    // the order %1 to %6. The border goes in last as a whole shorthand value, which lets a caller
    // pass "none" as well as "1px solid" and a colour.
    return label_rule(QStringLiteral("color: %1; font-size: %2px; padding: %3px; background-color: %4;"
                                     " border-radius: %5px; border: %6;")
                          .arg(c(text))
                          .arg(font_px)
                          .arg(padding_px)
                          .arg(surface)
                          .arg(radius_px)
                          .arg(border));
}

QString badge(const char* text, const char* surface)
{
    return label_rule(QStringLiteral("color: %1; font-size: 14px; font-weight: bold; background-color: %2;"
                                     " border-radius: 6px; padding: 5px 12px;")
                          .arg(c(text), c(surface)));
}

// hover_text may be null: the hover rule then sets only the background, and the label keeps the
// text colour of the normal rule.
QString outlined_button(const char* text, const char* border, const char* hover_fill, const char* hover_text)
{
    // The hover rule is left open here on purpose. The optional colour is appended next and the
    // closing brace comes with the return, so a declaration added later must go in before that
    // brace.
    QString sheet = QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                   " border-radius: 8px; padding: 10px 25px; font-size: 14px; }\n"
                                   "QPushButton:hover { background: %3;")
                        .arg(c(text), c(border), c(hover_fill));
    if (hover_text)
        sheet += QStringLiteral(" color: %1;").arg(c(hover_text));
    return sheet + QStringLiteral(" }\n");
}

QString text_area(const char* surface, const char* text, const char* border, const char* family, int font_px)
{
    // The family is inserted as it stands, so it must already be a valid font-family value, with
    // quotes where a name needs them. The four texts are filled in one call; the number needs a
    // call of its own, which then finds only %5 left.
    return QStringLiteral("QTextEdit { background-color: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                          " font-family: %4; font-size: %5px; padding: 8px; }")
        .arg(c(surface), c(text), c(border), QString::fromUtf8(family))
        .arg(font_px);
}

}  // namespace

QString page()
{
    // With no selector, Qt applies the declaration to the widget and its descendants. A child's
    // own sheet wins over it where both set the same property.
    return QStringLiteral("background: %1;").arg(c(kPageBackground));
}

QString title()
{
    return label_rule(
        QStringLiteral("color: %1; font-size: 42px; font-weight: bold; letter-spacing: 2px;").arg(c(kWhite)));
}

QString transparent_container()
{
    return QStringLiteral("background: transparent;");
}

QString drive_label()
{
    return label_rule(QStringLiteral("color: %1; font-size: 14px; font-weight: bold;").arg(c(kAccent)));
}

QString drive_combo()
{
    // %2 is the text, the hover border, the popup's frame and its selection fill, so changing the
    // second argument recolours all four. The border rests at kAccent60 and turns to kAccent under
    // the pointer.
    return QStringLiteral(
               "QComboBox { background-color: %1; color: %2; border: 2px solid %3; border-radius: 8px;"
               " padding: 0px 15px; font-size: 14px; font-weight: bold; }\n"
               "QComboBox:hover { border-color: %2; background-color: %4; }\n"
               "QComboBox::drop-down { border: none; width: 30px; }\n"
               // The selector draws its own arrow, the same on every platform.
               "QComboBox::down-arrow { image: none; }\n"
               "QComboBox QAbstractItemView { background-color: %1; color: %2; border: 2px solid %2;"
               " border-radius: 8px; selection-background-color: %2; selection-color: %5; }\n")
        .arg(c(kPanel), c(kAccent), c(kAccent60), c(kAccent10), c(kBlack));
}

QString current_drive_label()
{
    return label_rule(QStringLiteral("color: %1; font-size: 12px; background-color: %2; border: 1px solid %3;"
                                     " border-radius: 15px; padding: 5px 15px;")
                          .arg(c(kAccent), c(kAccent20), c(kAccent60)));
}

QString options_title()
{
    return label_rule(
        QStringLiteral("color: %1; font-size: 24px; font-weight: bold; letter-spacing: 1px;").arg(c(kWhite)));
}

QString select_all_button()
{
    // The null leaves the text in kSecondAccent while hovered; only the fill changes.
    return outlined_button(kSecondAccent, kSecondAccent, kSelectAllHoverFill, nullptr);
}

QString deselect_all_button()
{
    return outlined_button(kGrey666, kGrey333, kDeselectAllHoverFill, kGrey888);
}

QString scroll_area()
{
    // The 4px radius is half of the 8px bar width, which gives the bar and its handle fully round
    // ends. Change the two together.
    return QStringLiteral(
               "QScrollArea { background: transparent; border: none; }\n"
               "QScrollBar:vertical { background: %1; width: 8px; border-radius: 4px; }\n"
               "QScrollBar::handle:vertical { background: %2; border-radius: 4px; }\n"
               "QScrollBar::handle:vertical:hover { background: %3; }\n")
        .arg(c(kLine), c(kGrey333), c(kGrey444));
}

QString option_row()
{
    return QStringLiteral(
               "QWidget { background: %1; border-radius: 10px; border: 1px solid %2; }\n"
               "QWidget:hover { background: %3; border-color: %4; }\n")
        .arg(c(kCardSurface), c(kLine), c(kCardHover), c(kAccent60));
}

QString check_box()
{
    // The transparent background is needed because the row's QWidget rule also matches the check
    // box and would paint the row surface behind it. Hovering an unticked box only colours its
    // border; a ticked one already has that colour, so it looks the same.
    return QStringLiteral(
               "QCheckBox { color: %1; font-size: 14px; background: transparent; }\n"
               "QCheckBox::indicator { width: 20px; height: 20px; border-radius: 5px; border: 2px solid %2;"
               " background: transparent; }\n"
               "QCheckBox::indicator:checked { background: %3; border-color: %3; }\n"
               "QCheckBox::indicator:hover { border-color: %3; }\n")
        .arg(c(kGreyCcc), c(kGrey333), c(kAccent));
}

QString results_title()
{
    return label_rule(
        QStringLiteral("color: %1; font-size: 20px; font-weight: bold; letter-spacing: 1px;").arg(c(kAccent)));
}

QString total_size_label()
{
    return badge(kSecondAccent, kSecondAccent20);
}

QString file_count_label()
{
    return badge(kSizeMedium, kSizeMedium20);
}

QString result_list()
{
    // The items carry a transparent 1px border at rest so that hovering only has to colour it.
    // Without it the border would appear on hover and take up room that the item did not have
    // before.
    return QStringLiteral(
               "QListWidget { background-color: %1; border: 1px solid %2; border-radius: 10px; color: %3;"
               " font-size: 13px; padding: 8px; }\n"
               "QListWidget::item { background-color: %4; border-radius: 6px; padding: 10px; margin: 3px;"
               " border: 1px solid transparent; }\n"
               "QListWidget::item:hover { border-color: %5; }\n"
               "QListWidget::item:selected { background-color: %6; color: %7; }\n")
        .arg(c(kPanel), c(kLine), c(kGreyAaa), c(kRowSurface), c(kAccent40), c(kAccent), c(kBlack));
}

QString large_files_text()
{
    return text_area(kPanel, kWarning, kWarning40, kLargeFilesFontFamily, 11);
}

QString log_text()
{
    return text_area(kLogSurface, kAccent, kAccent40, kMonoFontFamily, 11);
}

QString progress_bar()
{
    // The chunk's radius is the bar's 6px less its 1px border, so the fill follows the inner edge
    // of the frame. The gradient helper takes the palette constants directly, without c(), and its
    // result is used as a complete background value.
    return QStringLiteral(
               "QProgressBar { background-color: %1; border-radius: 6px; border: 1px solid %2; }\n"
               "QProgressBar::chunk { background: %3; border-radius: 5px; }\n")
        .arg(c(kLine), c(kBarBorder), horizontal_gradient(kAccent, kBarChunkEnd));
}

QString progress_percent()
{
    return label_rule(QStringLiteral("color: %1; font-size: 14px; font-weight: bold; font-family: %2;"
                                     " background-color: %3; border: 1px solid %4; border-radius: 6px;"
                                     " padding: 4px 8px;")
                          .arg(c(kAccent), QString::fromUtf8(kMonoFontFamily), c(kPanel), c(kAccent60)));
}

QString terminal_label()
{
    return label_rule(QStringLiteral("color: %1; font-size: 12px; font-weight: bold;").arg(c(kAccent)));
}

QString terminal_toggle()
{
    return QStringLiteral(
               "QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 4px;"
               " font-size: 10px; }\n"
               "QPushButton:hover { background: %3; }\n")
        .arg(c(kAccent), c(kAccent60), c(kAccent20));
}

QString terminal_log()
{
    return text_area(kBlack, kAccent, kAccent60, kMonoFontFamily, 10);
}

QString status_ready()
{
    // The surface is passed already converted, unlike the text colour, which status_look converts
    // itself.
    return status_look(kGrey666, 12, 8, c(kPanel), 6, QStringLiteral("1px solid ") + c(kLine));
}

QString status_scanning()
{
    return status_look(kAccent, 13, 12, c(kAccent10), 8, QStringLiteral("1px solid ") + c(kAccent60));
}

QString status_cleaning()
{
    // Same sizes as status_scanning, so switching between the two while a clean starts or ends
    // changes colours but not the label's padding or font.
    return status_look(kWarning, 13, 12, c(kWarning10), 8, QStringLiteral("1px solid ") + c(kWarning60));
}

QString status_with_large_files()
{
    // No border here; the larger font and the 15px padding set a scan's result apart from the
    // working looks.
    return status_look(kAmber, 14, 15, c(kStatusLargeFilesSurface), 10, QStringLiteral("none"));
}

QString status_without_large_files()
{
    return status_look(kSizeSmall, 14, 15, c(kStatusDoneSurface), 10, QStringLiteral("none"));
}

// One sheet for the whole dialog: its type selectors reach the labels, views, search fields and
// buttons inside, so these need no sheet of their own for this look.
QString item_dialog()
{
    // The first arg() call replaces %1 to %11 in one pass and leaves %12, which is read as twelve
    // and not as %1 followed by a 2, for the second call. Arguments are matched to the marker
    // numbers in rising order, not to their place in the text: if %6 disappeared from the sheet,
    // kButtonHover would land in %7 and each later colour of that call would shift too. A new
    // colour therefore takes %13 and goes at the end.
    return QStringLiteral("QDialog { background-color: %1; color: %2; }"
                          "QLabel { color: %2; font-size: 13px; }"
                          "QTreeView, QTableView { background-color: %3; alternate-background-color: %7; color: %2;"
                          " border: 1px solid %4; font-size: 12px; gridline-color: %4;"
                          " selection-background-color: %8; selection-color: %9; }"
                          "QTreeView::indicator, QTableView::indicator { width: 13px; height: 13px; border-radius: 3px;"
                          " border: 1px solid %11; background: transparent; }"
                          "QTreeView::indicator:checked, QTableView::indicator:checked { background-color: %5;"
                          " border-color: %5; }"
                          "QTreeView::indicator:indeterminate { background-color: %12; border-color: %5; }"
                          "QHeaderView::section { background-color: %7; color: %5; border: none;"
                          " border-right: 1px solid %4; border-bottom: 1px solid %4; padding: 4px 8px; }"
                          // The sorted column's title carries its own arrow.
                          "QHeaderView::up-arrow, QHeaderView::down-arrow { image: none; width: 0px; height: 0px; }"
                          "QTreeView::indicator:unchecked:selected, QTableView::indicator:unchecked:selected {"
                          " border-color: %9; }"
                          "QLineEdit { background-color: %3; color: %2; border: 1px solid %10; border-radius: 6px;"
                          " padding: 6px 10px; font-size: 13px; }"
                          "QLineEdit:focus { border-color: %5; }"
                          "QPushButton { background-color: %3; color: %5; border: 1px solid %5; border-radius: 6px;"
                          " padding: 6px 14px; }"
                          "QPushButton:hover { background-color: %6; }"
                          "QPushButton:disabled { color: %11; border-color: %10; }")
        .arg(c(kPageBackground), c(kGreyCcc), c(kPanel), c(kLine), c(kAccent), c(kButtonHover), c(kRowSurface),
             c(kAccent40), c(kWhite), c(kGrey333), c(kGrey555))
        .arg(c(kAccent60));
}

}  // namespace sorvane::clean_page_style
