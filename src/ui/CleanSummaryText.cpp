/*
 * Turns the figures of a clean into display text, holding no state between calls. The two
 * multi-line builders add each line to a list only when it applies and join the list at the end,
 * so a line left out leaves no gap. The category key decides both the unit counted and whether a
 * removal is described as permanent. Sizes arrive as MiB and go through one shared formatter.
 */
#include "CleanSummaryText.h"

#include "SizeFormat.h"

#include <QStringList>

namespace sorvane::clean_text {

namespace {

QString size_text(double mib)
{
    return QString::fromStdString(format_size(mib));
}

// Any key not listed here is counted in files.
QString unit_of(const std::string& key)
{
    if (key == "empty_folders")
        return QStringLiteral("个文件夹");
    if (key == "duplicate_files")
        return QStringLiteral("个副本");
    if (key == "recycle_bin")
        return QStringLiteral("个项目");
    return QStringLiteral("个文件");
}

}  // namespace

QString confirmation_details(const std::vector<CategoryLine>& lines, const ScanFigures::Figure& total)
{
    QStringList out;
    QStringList permanent;
    bool bin = false;
    bool duplicates = false;
    // What the lines show, added up apart from the given total. Two categories of 10 files sharing
    // 4 of them add up to 20 against a total of 16, and that difference brings out the note below.
    ByteTotal sum;
    std::int64_t count = 0;
    for (const CategoryLine& line : lines) {
        if (line.key == "duplicate_files" && line.figure.count == 0) {
            // Nothing goes of them: said as such, not as a figure of nothing.
            out << QStringLiteral("%1: 未选择要删除的副本").arg(line.name);
            // Skipping the rest also leaves the duplicates flag unset, so no recycle bin note
            // appears when no copy is chosen.
            continue;
        }
        out << QStringLiteral("%1: %2 (%3 %4)")
                   .arg(line.name, size_text(line.figure.mib()))
                   .arg(line.figure.count)
                   .arg(unit_of(line.key));
        sum.add(line.figure.bytes);
        count += line.figure.count;
        // Every key but these two lands in the permanent list, so a new category is announced as
        // permanent unless it gets its own branch.
        if (line.key == "recycle_bin")
            bin = true;
        else if (line.key == "duplicate_files")
            duplicates = true;
        else
            permanent << line.name;
    }
    // The lines add up to more than the total only where categories share files.
    if (count != total.count || !(sum == total.bytes))
        out << QStringLiteral("同一文件属于多个项目时只计一次，合计 %1 (%2 个)").arg(size_text(total.mib())).arg(total.count);
    // Becomes the blank line between the figures and the warnings.
    out << QString();
    if (!permanent.isEmpty())
        out << QStringLiteral("永久删除，不经过回收站: ") + permanent.join(QStringLiteral("、"));
    if (bin)
        out << QStringLiteral("回收站中的项目将被永久删除，无法还原。");
    if (duplicates)
        out << QStringLiteral("选中的重复文件副本移入回收站，可以从回收站还原。");
    return out.join(QLatin1Char('\n'));
}

QString outcome_details(const CleanOutcome& o)
{
    QStringList out;
    out << QStringLiteral("已删除 %1 个文件，共 %2。").arg(o.files).arg(size_text(o.files_mb));
    if (o.folders > 0)
        out << QStringLiteral("已删除 %1 个空文件夹。").arg(o.folders);
    if (o.moved > 0)
        out << QStringLiteral("已移入回收站 %1 个重复文件副本，共 %2。").arg(o.moved).arg(size_text(o.moved_mb));
    if (o.skipped_copies > 0)
        out << QStringLiteral("%1 个副本自扫描后已改变或无法比较，未移动。").arg(o.skipped_copies);
    // One of the two lines is added in either case, so a result without failures is stated
    // outright.
    if (o.failed > 0)
        out << QStringLiteral("失败 %1 个：这些文件未能删除，详见日志。").arg(o.failed);
    else
        out << QStringLiteral("没有失败的项目。");
    if (!o.failed_categories.isEmpty())
        out << QStringLiteral("未能清理: ") + o.failed_categories.join(QStringLiteral("、"));
    if (!o.skipped_programs.isEmpty())
        out << QStringLiteral("%1 正在运行，其缓存未清理。").arg(o.skipped_programs.join(QStringLiteral("、")));
    if (o.stopped) {
        out << QStringLiteral("清理已停止：已删除的文件不会恢复，其余文件未处理。");
        if (!o.not_attempted.isEmpty())
            out << QStringLiteral("未进行: ") + o.not_attempted.join(QStringLiteral("、"));
    }
    return out.join(QLatin1Char('\n'));
}

QString drives_note(const std::vector<std::string>& drives, const std::string& selected)
{
    if (drives.empty() || (drives.size() == 1 && drives.front() == selected))
        return {};
    QStringList roots;
    for (const std::string& d : drives)
        roots << QString::fromStdString(d);
    return QStringLiteral(" (位于 %1)").arg(roots.join(QStringLiteral("、")));
}

}  // namespace sorvane::clean_text
