/*
 * Writes each file group's share of the bytes as a line of rich text with coloured squares, and
 * keeps the same texts in plain form for entries().
 */
#include "SpaceLegend.h"

namespace sorvane {

SpaceLegend::SpaceLegend(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("space_legend"));
    setTextFormat(Qt::RichText);
    setWordWrap(true);
}

void SpaceLegend::show_shares(const std::array<std::uint64_t, FileTypeGroups::kCount>& bytes)
{
    // The Folder slot is left out, so the shares are of file bytes and not of the folder's whole
    // size. Sums of 3 and 1 give 75.0% and 25.0%.
    std::uint64_t total = 0;
    for (int g = 0; g < FileTypeGroups::kFileGroups; ++g)
        total += bytes[static_cast<std::size_t>(g)];
    entries_.clear();
    QStringList html;
    for (int g = 0; g < FileTypeGroups::kFileGroups; ++g) {
        const auto group = static_cast<FileTypeGroups::Group>(g);
        // With no bytes at all each group shows 0.0%, which avoids dividing by zero.
        const double share = total ? 100.0 * double(bytes[static_cast<std::size_t>(g)]) / double(total) : 0.0;
        const QString text = QStringLiteral("%1 %2%").arg(QString::fromUtf8(FileTypeGroups::name(group))).arg(share, 0, 'f', 1);
        entries_ << text;
        html << QStringLiteral("<span style=\"color:%1; font-size:15px;\">■</span>&nbsp;%2")
                    .arg(QString::fromLatin1(FileTypeGroups::color(group)), text.toHtmlEscaped());
    }
    setText(html.join(QStringLiteral("&nbsp;&nbsp;&nbsp; ")));
}

void SpaceLegend::clear_shares()
{
    entries_.clear();
    clear();
}

}  // namespace sorvane
