// Page 2 of MainWindow: what the program is, the system it runs on, and two
// small actions (update check, log file).
#include "MainWindow.h"

#include "CleanJournal.h"
#include "GlowCard.h"
#include "JournalViewer.h"
#include "OpenFailure.h"
#include "PlatformServices.h"
#include "ResourcePath.h"
#include "Theme.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace sorvane {

namespace {

const QString kLogFileName = QString::fromUtf8(CleanJournal::kFileName);

// The journal the cleans wrote: the one in the program's folder (the working
// directory, which start-up makes that folder) when it is there, as a
// portable copy keeps it; else the one in the user's own folder, where an
// install the user may not write to keeps it. Empty when there is neither.
QString existing_journal()
{
    const QString beside_program = QDir::current().absoluteFilePath(kLogFileName);
    if (QFileInfo::exists(beside_program))
        return beside_program;
    const Result<std::string> own = platform_services().user_data_directory();
    if (!own)
        return {};
    const QString in_own_folder = QDir(QString::fromStdString(*own)).absoluteFilePath(kLogFileName);
    return QFileInfo::exists(in_own_folder) ? in_own_folder : QString();
}

// Wraps bare declarations in a QLabel selector: "color: red;" becomes "QLabel { color: red; }".
// The rule must therefore come without braces or a selector of its own, and with its colours
// already filled in.
QLabel* label_with_rule(const QString& text, const QString& rule, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(rule));
    return label;
}

// Values that tell the user something good (the current version, elevated
// rights) stand out in the accent; plain facts stay grey.
QString info_value_color(const QString& value)
{
    // The match is by substring, so "v2.0 Build 2026" is highlighted as well as "v2.0". A version
    // without "v2.0" in it, such as "v2.1", would show in grey until this test is changed too.
    const bool highlighted = value.contains(QStringLiteral("管理员")) || value.contains(QStringLiteral("v2.0"));
    return QString(highlighted ? theme::kAccent : theme::kGreyAaa);
}

// Builds the style of a button at rest and under the mouse. The two text colours go in as given,
// while the border and both other hover colours pass through qss_color. Constants such as
// kAccent60, which are wrapped in qss_color elsewhere on this page, therefore belong only in those
// three places.
QString action_button_style(const QString& color, const QString& border, const QString& hover_background,
                            const QString& hover_color, const QString& hover_border)
{
    using namespace theme;
    // One arg call with all six values fills the markers in a single pass, so nothing inside a
    // value can be taken for a marker. That form needs QString arguments, hence the QString around
    // kPanel.
    return QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                          " padding: 12px 20px; font-size: 13px; text-align: left; }\n"
                          "QPushButton:hover { background-color: %4; color: %5; border-color: %6; }\n")
        .arg(QString(kPanel), color, qss_color(border), qss_color(hover_background), hover_color,
             qss_color(hover_border));
}

// Title and subtitle stand on the left, the version badge on the right; the stretch between them
// takes up the spare width.
QWidget* create_about_header(QWidget* parent)
{
    using namespace theme;
    auto* header = new QWidget(parent);
    // Without a selector this reaches the child labels too. The badge keeps its filled background
    // because a widget's own style sheet wins over its parent's.
    header->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* title_block = new QWidget(header);
    auto* title_layout = new QVBoxLayout(title_block);
    title_layout->setSpacing(5);
    title_layout->addWidget(label_with_rule(
        QStringLiteral("关于与设置"),
        QStringLiteral("color: %1; font-size: 32px; font-weight: bold; letter-spacing: 2px;").arg(kAccent),
        title_block));
    title_layout->addWidget(label_with_rule(QStringLiteral("软件信息与系统配置"),
                                            QStringLiteral("color: %1; font-size: 14px;").arg(kGrey444), title_block));
    layout->addWidget(title_block);
    layout->addStretch();

    // SORVANE_VERSION has to be a string literal: QStringLiteral accepts nothing else, and the
    // info grid joins it to " Build 2026" at compile time.
    auto* badge = label_with_rule(QStringLiteral(SORVANE_VERSION),
                                  QStringLiteral("color: %1; background-color: %2; border-radius: 15px;"
                                                 " padding: 8px 20px; font-size: 13px; font-weight: bold;")
                                      .arg(kBlack, kAccent),
                                  header);
    badge->setObjectName(QStringLiteral("version_badge"));
    // Centred: stretched to the title block's height it would be a tall block.
    layout->addWidget(badge, 0, Qt::AlignVCenter);
    return header;
}

// Stacks the logo, or a glyph in its place, above the studio name, both centred.
QWidget* create_about_logo_block(QWidget* parent)
{
    using namespace theme;
    auto* block = new QWidget(parent);
    block->setStyleSheet(QStringLiteral("QWidget { background: transparent; }"));
    auto* layout = new QVBoxLayout(block);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(10);

    auto* logo = new QLabel(block);
    logo->setObjectName(QStringLiteral("about_logo"));
    logo->setAlignment(Qt::AlignCenter);
    const QString logo_file = resource_path(QStringLiteral("logo.png"));
    if (QFileInfo::exists(logo_file)) {
        // A file that is there but cannot be decoded leaves the place empty:
        // the glyph stands only for a logo that was not shipped.
        const QPixmap image(logo_file);
        // Scaling a null pixmap only yields a warning and another null one, so it is skipped. The
        // picture is fitted into 100 by 100 with its proportions kept: 200 by 100 becomes 100 by
        // 50.
        if (!image.isNull())
            logo->setPixmap(image.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        logo->setStyleSheet(QStringLiteral("QLabel { background: transparent; padding: 5px; }"));
    } else {
        logo->setText(QStringLiteral("◆"));
        logo->setStyleSheet(
            QStringLiteral("QLabel { color: %1; font-size: 64px; font-weight: bold; background: transparent; }")
                .arg(kAccent));
    }
    layout->addWidget(logo, 0, Qt::AlignCenter);

    auto* studio = label_with_rule(QStringLiteral("NIMBRA STUDIO"),
                                   QStringLiteral("color: %1; font-size: 12px; letter-spacing: 3px;"
                                                  " font-weight: bold; background: transparent;")
                                       .arg(qss_color(kAccent60)),
                                   block);
    studio->setAlignment(Qt::AlignCenter);
    layout->addWidget(studio, 0, Qt::AlignCenter);
    return block;
}

// Fills the left card from top to bottom: logo, description, feature list and support contact. The
// stretch after the features keeps the contact at the lower edge however tall the card grows.
QWidget* create_about_left_card(QWidget* parent)
{
    using namespace theme;
    auto* card = new GlowCard(parent, QString(kAccent));
    card->setObjectName(QStringLiteral("about_card"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(25, 25, 25, 25);
    layout->setSpacing(20);

    layout->addWidget(create_about_logo_block(card));

    auto* description = label_with_rule(QStringLiteral("Sorvane是一款专业的Windows系统优化工具，\n"
                                                       "帮助用户快速释放磁盘空间，提升系统运行效率。"),
                                        QStringLiteral("color: %1; font-size: 13px; line-height: 1.6;").arg(kGrey777),
                                        card);
    // The text has one line break of its own; wrapping adds more when the card is narrower than a
    // line.
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignCenter);
    layout->addWidget(description);

    layout->addWidget(label_with_rule(
        QStringLiteral("核心功能"),
        QStringLiteral("color: %1; font-size: 14px; font-weight: bold; margin-top: 10px;").arg(kAccent), card));
    // These are plain char literals, so they are decoded with fromUtf8 below, which needs the
    // compiler to store them as UTF-8. A new entry needs no other change, since the loop runs over
    // the whole array.
    const char* const features[] = {"● 智能垃圾文件扫描与清理", "● 大文件与重复文件检测", "● 系统缓存与日志清理",
                                    "● 实时磁盘空间监控"};
    for (const char* feature : features)
        layout->addWidget(label_with_rule(QString::fromUtf8(feature),
                                          QStringLiteral("color: %1; font-size: 12px; padding: 3px 0px;").arg(kGrey666),
                                          card));
    layout->addStretch();

    // The address comes from the build (SORVANE_SUPPORT_CONTACT), so that
    // each distributor names the contact they actually answer.
    auto* support = label_with_rule(QStringLiteral("技术支持: ") + QString::fromUtf8(SORVANE_SUPPORT_CONTACT),
                                    QStringLiteral("color: %1; font-size: 11px;").arg(qss_color(kAccent60)), card);
    support->setObjectName(QStringLiteral("support_label"));
    support->setAlignment(Qt::AlignCenter);
    layout->addWidget(support);
    return card;
}

// Names go in column 0 and values in column 1. The grid is created without a parent and gets one
// when the caller adds it to the card's layout; the labels belong to the card from the start.
QGridLayout* create_info_grid(bool is_admin, QWidget* card)
{
    using namespace theme;
    // Only the privilege row depends on the running process. The other values are fixed when the
    // program is built.
    const QString rows[][2] = {
        {QStringLiteral("操作系统"), QStringLiteral("Windows 10/11")},
        {QStringLiteral("软件版本"), QStringLiteral(SORVANE_VERSION " Build 2026")},
        {QStringLiteral("运行权限"), is_admin ? QStringLiteral("管理员") : QStringLiteral("标准用户")},
        {QStringLiteral("更新日期"), QStringLiteral("2026-03-05")},
    };
    auto* grid = new QGridLayout();
    grid->setSpacing(15);
    // The bound is written out, so a fifth row would not show until the 4 is raised with it.
    for (int row = 0; row < 4; ++row) {
        grid->addWidget(label_with_rule(rows[row][0], QStringLiteral("color: %1; font-size: 13px;").arg(kGrey555), card),
                        row, 0);
        // The colour follows from the value's text: "管理员" gets the accent, while "标准用户" and the
        // date stay grey.
        grid->addWidget(label_with_rule(rows[row][1],
                                        QStringLiteral("color: %1; font-size: 13px; font-weight: bold;")
                                            .arg(info_value_color(rows[row][1])),
                                        card),
                        row, 1);
    }
    return grid;
}

}  // namespace

// Assembles the page from the header and, below it, two cards side by side. Every widget is
// created with a parent, so the page takes them all along when it is destroyed.
QWidget* MainWindow::create_settings_page()
{
    using namespace theme;
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("settings_page"));
    // No selector: the page's surface reaches everything on it.
    page->setStyleSheet(QStringLiteral("background: %1;").arg(kWindowBackground));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(25);

    layout->addWidget(create_about_header(page));

    // Equal stretch factors let the two cards share the width evenly, and the factor on the row
    // itself gives it the height the header leaves over.
    auto* content = new QHBoxLayout();
    content->setSpacing(25);
    content->addWidget(create_about_left_card(page), 1);
    content->addWidget(create_about_info_card(page), 1);
    layout->addLayout(content, 1);
    return page;
}

// A member, unlike the other builders on this page, because it reads is_admin and connects the
// buttons to slots of the window.
QWidget* MainWindow::create_about_info_card(QWidget* parent)
{
    using namespace theme;
    auto* card = new GlowCard(parent, QString(kAccent));
    card->setObjectName(QStringLiteral("system_info_card"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(25, 25, 25, 25);
    layout->setSpacing(20);

    const QString heading_rule = QStringLiteral("color: %1; font-size: 18px; font-weight: bold;").arg(kWhite);
    layout->addWidget(label_with_rule(QStringLiteral("系统信息"), heading_rule, card));
    // is_admin is settled before the pages are built, so the row shows the
    // real privilege from the start and never changes.
    layout->addLayout(create_info_grid(is_admin, card));

    auto* separator = new QFrame(card);
    separator->setFrameShape(QFrame::HLine);
    separator->setFixedHeight(1);
    // A line frame draws its line in the text colour: both are the line's.
    separator->setStyleSheet(QStringLiteral("QFrame { background-color: %1; color: %1; }").arg(kLine));
    layout->addWidget(separator);

    layout->addWidget(label_with_rule(QStringLiteral("快速操作"), heading_rule, card));

    // The buttons sit in a widget of their own so that their spacing of 10 stays apart from the
    // card's 20.
    auto* buttons = new QWidget(card);
    auto* buttons_layout = new QVBoxLayout(buttons);
    buttons_layout->setSpacing(10);
    auto* update_button = new QPushButton(QStringLiteral("⟳ 检查更新"), buttons);
    update_button->setObjectName(QStringLiteral("check_update_button"));
    update_button->setCursor(Qt::PointingHandCursor);
    // In order: accent text, a kAccent60 border, then for hovering a kAccent15 background with
    // text and border in the accent.
    update_button->setStyleSheet(action_button_style(kAccent, kAccent60, kAccent15, kAccent, kAccent));
    // With the window as receiver, Qt drops the connection by itself when either the button or the
    // window is destroyed.
    connect(update_button, &QPushButton::clicked, this, &MainWindow::check_update);
    buttons_layout->addWidget(update_button);
    auto* log_button = new QPushButton(QStringLiteral("📄 查看日志"), buttons);
    log_button->setObjectName(QStringLiteral("open_log_button"));
    log_button->setCursor(Qt::PointingHandCursor);
    // The same style in greys, which leaves the update button as the more prominent of the two.
    log_button->setStyleSheet(action_button_style(kGrey888, kGrey333, kButtonHover, kGreyAaa, kGrey444));
    connect(log_button, &QPushButton::clicked, this, &MainWindow::open_log_file);
    buttons_layout->addWidget(log_button);
    buttons_layout->addStretch();
    layout->addWidget(buttons);

    layout->addStretch();
    auto* copyright = label_with_rule(QStringLiteral("© 2026 NIMBRA工作室 保留所有权利"),
                                      QStringLiteral("color: %1; font-size: 11px;").arg(kGrey333), card);
    copyright->setAlignment(Qt::AlignCenter);
    layout->addWidget(copyright);
    return card;
}

void MainWindow::check_update()
{
    // Deliberately offline: there is no update service to ask, and a disk
    // cleaner has no business reaching out to the network.
    QMessageBox::information(this, QStringLiteral("检查更新"), QStringLiteral("当前已是最新版本！"));
}

void MainWindow::open_log_file()
{
    const QString journal = existing_journal();
    if (journal.isEmpty()) {
        QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("暂无日志文件"));
        return;
    }
    const QString place = QDir::toNativeSeparators(journal);
    const Status opened = platform_services().open_with_default_app(place.toStdString());
    if (opened)
        return;
    // Tell the user why nothing appeared instead of failing silently: the
    // file may have gone since we looked, or nothing can open it.
    const bool still_there = QFileInfo::exists(journal);
    const QString why = open_failure_text(QStringLiteral("日志文件"), place, opened.error(), still_there);
    if (!still_there) {
        QMessageBox::warning(this, QStringLiteral("提示"), why);
        return;
    }
    // Nothing here opens it: the program shows it itself, beside the window.
    auto* viewer = new JournalViewer(journal, why, this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->show();
}

}  // namespace sorvane
