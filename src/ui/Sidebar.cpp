// The sidebar of MainWindow: logo, studio tag, page buttons and usage clock.
#include "MainWindow.h"

#include "ResourcePath.h"
#include "Theme.h"
#include "UsageClock.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace sorvane {

namespace {

// The parent owns the line; the caller still has to add it to a layout.
QFrame* create_separator(QWidget* parent, int height)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(height);
    // A line frame draws its line in the text colour: both are the line's.
    line->setStyleSheet(QStringLiteral("background-color: %1; color: %1;").arg(theme::kLine));
    return line;
}

QString nav_button_style()
{
    using namespace theme;
    // One arg call fills all five markers, and %3 serves the hover text, the checked text and the
    // checked left bar. The checked rule stands after the hover rule because the later of two
    // equally specific rules wins: the current page's button keeps its gradient under the mouse.
    return QStringLiteral(
               "QPushButton { background: transparent; color: %1; border: none; border-radius: 10px;"
               " font-size: 15px; text-align: left; padding-left: 20px; letter-spacing: 1px; margin: 2px 8px; }\n"
               "QPushButton:hover { background: %2; color: %3; border: 1px solid %4; }\n"
               "QPushButton:checked { background: %5; color: %3; border-left: 3px solid %3; font-weight: bold; }\n")
        .arg(QString(kGrey555), QString(kPanel), QString(kAccent), qss_color(kAccent30),
             horizontal_gradient(kAccent30, kTransparent));
}

}  // namespace

QWidget* MainWindow::create_sidebar()
{
    auto* sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setFixedWidth(280);
    // A QWidget rule on purpose: it reaches every widget inside that does not
    // set these properties itself.
    sidebar->setStyleSheet(QStringLiteral("QWidget { background-color: %1; border-right: 1px solid %2; }")
                               .arg(theme::kPanel, theme::kLine));
    auto* layout = new QVBoxLayout(sidebar);
    layout->setContentsMargins(25, 30, 25, 30);
    layout->setSpacing(15);

    layout->addWidget(create_logo_block());
    layout->addWidget(create_separator(sidebar, 2));
    layout->addSpacing(30);

    // The space map came after the About page had its index: its page is 3,
    // its button stands before About's. nav_buttons stays indexed by page.
    struct Nav {
        const char* label;
        int index;
    };
    const Nav navs[] = {{">>   系统概览", 0}, {">>   磁盘清理", 1}, {">>   空间分布", 3}, {">>   关于设置", 2}};
    for (int i = 0; i < 4; ++i)
        nav_buttons.append(nullptr);
    for (const Nav& nav : navs) {
        const int index = nav.index;
        auto* button = new QPushButton(QString::fromUtf8(nav.label), sidebar);
        button->setObjectName(QStringLiteral("nav_button_%1").arg(index));
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumHeight(50);
        button->setStyleSheet(nav_button_style());
        connect(button, &QPushButton::clicked, this, [this, index] { switch_page(index); });
        layout->addWidget(button);
        nav_buttons[index] = button;
    }
    nav_buttons[0]->setChecked(true);

    layout->addStretch();
    layout->addWidget(create_sidebar_footer());

    start_time = QDateTime::currentDateTime();
    usage_timer = new QTimer(this);
    usage_timer->setObjectName(QStringLiteral("usage_timer"));
    connect(usage_timer, &QTimer::timeout, this, &MainWindow::update_usage_timer);
    usage_timer->start(1000);
    return sidebar;
}

// The block starts as a child of the window; adding it to the sidebar's layout moves it under the
// sidebar, which then owns it.
QWidget* MainWindow::create_logo_block()
{
    auto* block = new QWidget(this);
    block->setFixedHeight(140);
    block->setStyleSheet(QStringLiteral("QWidget { background: transparent; }"));
    auto* layout = new QVBoxLayout(block);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(8);

    auto* logo = new QLabel(block);
    logo->setObjectName(QStringLiteral("sidebar_logo"));
    logo->setAlignment(Qt::AlignCenter);
    const QString logo_file = resource_path(QStringLiteral("logo.png"));
    if (QFileInfo::exists(logo_file)) {
        // A file that is there but cannot be read leaves the place empty: the
        // glyph stands only for a logo that was not shipped.
        const QPixmap image(logo_file);
        // The image is fitted inside 90 by 90 with its proportions kept: 180 by 90 becomes 90 by
        // 45.
        if (!image.isNull())
            logo->setPixmap(image.scaled(90, 90, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        logo->setStyleSheet(QStringLiteral("QLabel { background: transparent; padding: 5px; }"));
    } else {
        logo->setText(QStringLiteral("◆"));
        logo->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 48px; font-weight: bold;"
                                           " background: transparent; }")
                                .arg(theme::kAccent));
    }
    layout->addWidget(logo);

    auto* studio = new QLabel(QStringLiteral("NIMBRA STUDIO"), block);
    studio->setAlignment(Qt::AlignCenter);
    // kAccent60 has eight digits with the opacity last, so it needs qss_color; the six-digit
    // colours in this file go in directly.
    studio->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 11px; letter-spacing: 4px;"
                                         " font-weight: bold; background: transparent; }")
                              .arg(theme::qss_color(theme::kAccent60)));
    layout->addWidget(studio);
    return block;
}

// Creates timer_label, which update_usage_timer writes to without a null check, so this must run
// before the usage timer starts.
QWidget* MainWindow::create_sidebar_footer()
{
    auto* footer = new QWidget(this);
    // No selector: the transparent background reaches everything inside.
    footer->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* layout = new QVBoxLayout(footer);
    layout->setSpacing(8);

    // The same text usage_clock_text gives for zero, so the label does not change its form at the
    // first tick.
    timer_label = new QLabel(QStringLiteral("⏱ 00:00:00"), footer);
    timer_label->setObjectName(QStringLiteral("timer_label"));
    timer_label->setAlignment(Qt::AlignCenter);
    timer_label->setStyleSheet(
        QStringLiteral("QLabel { color: %1; font-size: 14px; font-family: %2; font-weight: bold;"
                       " background-color: %3; border: 1px solid %4; border-radius: 8px; padding: 8px 12px; }")
            .arg(QString(theme::kAccent), QString(theme::kMonoFontFamily), QString(theme::kCardSurface),
                 theme::qss_color(theme::kAccent40)));
    layout->addWidget(timer_label);
    layout->addWidget(create_separator(footer, 1));

    // QStringLiteral is applied to the macro itself, so SORVANE_VERSION must expand to a string
    // literal.
    auto* version = new QLabel(QStringLiteral(SORVANE_VERSION), footer);
    version->setAlignment(Qt::AlignCenter);
    version->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 13px; }").arg(theme::kGrey333));
    layout->addWidget(version);

    auto* copyright = new QLabel(QStringLiteral("© 2026 NIMBRA工作室 保留所有权利"), footer);
    copyright->setAlignment(Qt::AlignCenter);
    copyright->setStyleSheet(QStringLiteral("QLabel { color: %1; font-size: 11px; }").arg(theme::kGrey222));
    layout->addWidget(copyright);
    return footer;
}

// Works the time out afresh from the wall clock instead of counting ticks, so late or missed ticks
// add no error. Time the computer spends asleep counts as use as well.
void MainWindow::update_usage_timer()
{
    timer_label->setText(usage_clock_text(start_time.msecsTo(QDateTime::currentDateTime())));
}

}  // namespace sorvane
