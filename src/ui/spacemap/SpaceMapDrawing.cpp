#include "SpaceMapDrawing.h"

#include "TreemapRenderer.h"

namespace sorvane {

SpaceMapFrame SpaceMapDrawing::draw(const SpaceMapTree& tree, const Request& request)
{
    SpaceMapFrame frame;
    frame.root = request.root;
    frame.layout = TreemapLayout::build(tree, request.root, request.size.width(), request.size.height());
    TreemapRenderer::Look look;
    look.groups = request.groups.get();
    look.cleanable = request.cleanable.get();
    look.tint_cleanable = request.tint_cleanable;
    if (request.with_names)
        look.name = [&tree](TreemapSource::Entry e) { return QString::fromStdString(tree.name(e)); };
    frame.image = TreemapRenderer::render(frame.layout, look);
    add_figures(tree, request, frame);
    return frame;
}

void SpaceMapDrawing::add_figures(const SpaceMapTree& tree, const Request& request, SpaceMapFrame& frame)
{
    frame.total_bytes = tree.size(request.root);
    frame.cleanable_counted = request.cleanable != nullptr;
    const std::vector<std::uint8_t>* groups = request.groups.get();
    const std::vector<std::uint8_t>* cleanable = request.cleanable.get();
    // Every file below, not only those drawn: the legend's shares are of the
    // folder's bytes, however small the files.
    std::vector<TreemapSource::Entry> stack{request.root};
    while (!stack.empty()) {
        const TreemapSource::Entry e = stack.back();
        stack.pop_back();
        const std::uint32_t n = tree.child_count(e);
        if (n == 0) {
            if (tree.kind(e) != SpaceMapTree::Kind::File)
                continue;
            const std::uint64_t bytes = tree.size(e);
            const std::uint8_t group = groups && e < groups->size() ? (*groups)[e] : std::uint8_t{FileTypeGroups::Other};
            frame.group_bytes[group < FileTypeGroups::kCount ? group : std::uint8_t{FileTypeGroups::Other}] += bytes;
            if (cleanable && e < cleanable->size() && (*cleanable)[e] != 0)
                frame.cleanable_bytes += bytes;
            continue;
        }
        for (std::uint32_t i = 0; i < n; ++i)
            stack.push_back(tree.child(e, i));
    }
}

std::vector<std::uint8_t> SpaceMapDrawing::groups_of(const SpaceMapTree& tree)
{
    // Removed entries are no longer reached: they keep the folder's look.
    std::vector<std::uint8_t> groups(tree.entry_count(), FileTypeGroups::Folder);
    std::vector<TreemapSource::Entry> stack{tree.root()};
    while (!stack.empty()) {
        const TreemapSource::Entry e = stack.back();
        stack.pop_back();
        if (tree.kind(e) == SpaceMapTree::Kind::File)
            groups[e] = FileTypeGroups::group_of(tree.name(e));
        const std::uint32_t n = tree.child_count(e);
        for (std::uint32_t i = 0; i < n; ++i)
            stack.push_back(tree.child(e, i));
    }
    return groups;
}

}  // namespace sorvane
