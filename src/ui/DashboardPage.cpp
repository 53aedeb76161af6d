// Page 0 of MainWindow: one card per drive with its usage figures, and the
// two shortcuts to the clean page.
#include "MainWindow.h"

#include "AnimatedButton.h"
#include "GlowCard.h"
#include "Theme.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace sorvane {

namespace {

// Takes bare declarations and puts them in a QLabel block: "font-size: 16px;" becomes "QLabel {
// font-size: 16px; }". The caller must have filled in the rule's own placeholders first.
QLabel* styled_label(const QString& text, const QString& rule, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("QLabel { %1 }").arg(rule));
    return label;
}

// The whole card is one target: its labels and bar let presses through to it.
template <class W>
W* pass_presses_through(W* widget)
{
    // Qt skips a widget with this attribute when it looks for the one under the mouse, so the
    // press lands on the card, where CardPressFilter waits. Returning the pointer in its own type
    // lets a call wrap a new widget in place.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    return widget;
}

// Acts on a card's press itself, of any button, rather than on a click: the
// user sees the clean page while the button is still down. The press is
// consumed so the card's own handling never sees it.
class CardPressFilter : public QObject {
public:
    // The card becomes the filter's parent, so the filter is deleted along with the card and needs
    // no owner of its own.
    CardPressFilter(QObject* card, std::function<void()> on_press) : QObject(card), on_press_(std::move(on_press)) {}

    // Returning true stops the event before it reaches the card; returning false lets it through,
    // so hover, paint and release events still work as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A double click's second press arrives as its own event type.
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
            return false;
        // Runs inside the card's event delivery, so the callback must not delete the card
        // directly. It must not be empty either, since calling an empty std::function throws.
        on_press_();
        return true;
    }

private:
    std::function<void()> on_press_;
};

// The fill's 2px radius is the groove's 3px less its 1px border, so the fill follows the inner
// corner. The three values go in through one arg() call, so a percent sign in one of them is not
// taken for a placeholder.
QString usage_bar_style()
{
    using namespace theme;
    return QStringLiteral("QProgressBar { background-color: %1; border-radius: 3px; border: 1px solid %2; }\n"
                          "QProgressBar::chunk { background: %3; border-radius: 2px; }\n")
        .arg(QString(kLine), QString(kBarBorder), horizontal_gradient(kAccent, kBarChunkEnd));
}

}  // namespace

// Lays out the heading, the card grid and the two buttons from top to bottom. The cards start
// without figures; update_disk_info fills them in later through the maps that create_disk_card
// writes.
QWidget* MainWindow::create_dashboard_page()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("dashboard_page"));
    // Without a selector this rule also applies to the child widgets, which is why the three
    // containers below set a transparent background of their own.
    page->setStyleSheet(QStringLiteral("background: %1;").arg(theme::kPageBackground));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(50, 50, 50, 50);
    layout->setSpacing(40);

    auto* header = new QWidget(page);
    header->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* header_layout = new QVBoxLayout(header);
    header_layout->setSpacing(10);
    header_layout->addWidget(styled_label(
        QStringLiteral("系统概览"),
        QStringLiteral("color: %1; font-size: 42px; font-weight: bold; letter-spacing: 2px;").arg(theme::kWhite),
        header));
    header_layout->addWidget(styled_label(QStringLiteral("实时监控磁盘状态，一键优化系统性能"),
                                          QStringLiteral("color: %1; font-size: 16px; letter-spacing: 1px;")
                                              .arg(theme::kGrey666),
                                          header));

    auto* grid_host = new QWidget(page);
    grid_host->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* grid = new QGridLayout(grid_host);
    grid->setSpacing(25);
    // update_disk_info walks this same list, so its drive names match the keys the cards are
    // registered under.
    const std::vector<std::string>& drives = cleaner.all_drives();
    // Three cards to a row: the fifth drive, i = 4, goes to row 1, column 1.
    for (std::size_t i = 0; i < drives.size(); ++i)
        grid->addWidget(create_disk_card(drives[i]), static_cast<int>(i / 3), static_cast<int>(i % 3));

    auto* actions = new QWidget(page);
    actions->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* actions_layout = new QHBoxLayout(actions);
    actions_layout->setSpacing(25);
    auto* quick = new AnimatedButton(QStringLiteral("快速清理"), actions, QStringLiteral("primary"));
    quick->setObjectName(QStringLiteral("quick_clean_button"));
    quick->setFixedSize(200, 70);
    connect(quick, &QPushButton::clicked, this, &MainWindow::quick_clean);
    actions_layout->addWidget(quick);
    // Opens the clean page as it was left: same drive, same ticks, nothing started.
    auto* deep = new AnimatedButton(QStringLiteral("深度扫描"), actions, QStringLiteral("secondary"));
    deep->setObjectName(QStringLiteral("deep_scan_button"));
    deep->setFixedSize(200, 70);
    // A lambda is needed because clicked carries a checked flag, not a page number.
    connect(deep, &QPushButton::clicked, this, [this] { switch_page(1); });
    actions_layout->addWidget(deep);
    actions_layout->addStretch();

    layout->addWidget(header);
    layout->addWidget(grid_host);
    layout->addWidget(actions);
    // Takes the spare height, so the content stays at the top of a tall window.
    layout->addStretch();
    return page;
}

// Returns a card without a parent; adding it to the grid gives it one. Its bar and usage label are
// also registered under the drive's name for the periodic refresh.
QWidget* MainWindow::create_disk_card(const std::string& drive)
{
    using namespace theme;
    auto* card = new GlowCard(nullptr, QString(kAccent));
    card->setMinimumSize(260, 150);
    card->setCursor(Qt::PointingHandCursor);
    // The drive is captured by copy, because the card outlives the reference passed in here.
    card->installEventFilter(new CardPressFilter(card, [this, drive] { on_card_click(drive); }));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(12);

    auto* header = new QHBoxLayout();
    header->addWidget(pass_presses_through(
        styled_label(QStringLiteral("◆"), QStringLiteral("color: %1; font-size: 18px;").arg(kAccent), card)));
    header->addWidget(pass_presses_through(
        styled_label(QStringLiteral("磁盘 ") + QString::fromStdString(drive),
                     QStringLiteral("color: %1; font-size: 20px; font-weight: bold;").arg(kWhite), card)));
    header->addStretch();
    header->addWidget(pass_presses_through(styled_label(
        QStringLiteral("→"), QStringLiteral("color: %1; font-size: 16px;").arg(qss_color(kAccent60)), card)));
    layout->addLayout(header);

    // Keeps QProgressBar's default range of 0 to 100, which update_disk_info reads when it clamps
    // the percentage.
    auto* bar = pass_presses_through(new QProgressBar(card));
    bar->setMinimumHeight(6);
    bar->setMaximumHeight(10);
    bar->setTextVisible(false);
    bar->setStyleSheet(usage_bar_style());
    layout->addWidget(bar);
    // The map holds a plain pointer and the card owns the bar, so a card must not be deleted while
    // its entry remains. A second card for the same drive would take over the entry, and the first
    // would no longer be refreshed.
    disk_progress_bars[drive] = bar;

    // Stays until the first update_disk_info, which replaces it with the figures or with a note
    // that the drive can't be reached.
    auto* info = pass_presses_through(styled_label(QStringLiteral("计算中..."),
                                                   QStringLiteral("color: %1; font-size: 13px;").arg(kGrey888), card));
    layout->addWidget(info);
    disk_info_labels[drive] = info;

    layout->addWidget(pass_presses_through(styled_label(
        QStringLiteral("点击进入清理"), QStringLiteral("color: %1; font-size: 11px;").arg(qss_color(kAccent60)), card)));
    return card;
}

// Called from the card's press filter while the mouse button is still down. The notice is
// requested before the page changes.
void MainWindow::on_card_click(const std::string& drive)
{
    show_notification(QStringLiteral("正在切换到 ") + QString::fromStdString(drive) + QStringLiteral(" 盘清理界面..."),
                      QStringLiteral("info"));
    switch_to_drive_clean(drive);
}

}  // namespace sorvane
