/*
 * Turns groups of duplicate files into paragraphs of text. A single pass writes the listed groups
 * and adds up the totals, so the closing line covers the unlisted groups too.
 */
#include "DuplicateReport.h"

#include "SizeFormat.h"

namespace sorvane::scan_report {

namespace {

constexpr std::size_t kListedGroups = 100;

QString size_text(std::uint64_t bytes)
{
    return QString::fromStdString(format_size(bytes_to_mib(bytes)));
}

}  // namespace

QStringList duplicate_group_pieces(const std::vector<DuplicateGroup>& groups)
{
    QStringList pieces{QStringLiteral("发现的重复文件:")};
    std::uint64_t redundant_bytes = 0;
    std::size_t redundant_copies = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const DuplicateGroup& g = groups[i];
        redundant_bytes += g.redundant_bytes();
        // One copy of each group stays, so 3 files count as 2 redundant ones. The subtraction is
        // unsigned: a group must hold at least one file.
        redundant_copies += g.files.size() - 1;
        // Not a break: the sums above must still run for the remaining groups.
        if (i >= kListedGroups)
            continue;
        QString piece = QStringLiteral("%1. 每份 %2，共 %3 份")
                            .arg(i + 1)
                            .arg(size_text(g.size))
                            .arg(g.files.size());
        for (const DuplicateCopy& c : g.files)
            piece += QStringLiteral("\n    ") + QString::fromStdString(c.path);
        pieces << piece;
    }
    // With 103 groups this reports 3.
    if (groups.size() > kListedGroups)
        pieces << QStringLiteral("... 还有 %1 组未列出").arg(groups.size() - kListedGroups);
    pieces << QStringLiteral("总计: %1 组，%2 个多余副本，可释放 %3")
                  .arg(groups.size())
                  .arg(redundant_copies)
                  .arg(size_text(redundant_bytes));
    return pieces;
}

}  // namespace sorvane::scan_report
