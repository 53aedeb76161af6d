/*
 * Produces a finished frame from a tree and a request: draw() lays out the folder, renders that
 * layout and adds the folder's sums. groups_of() prepares the per-entry groups that a request
 * carries, so they need not be worked out for each drawing.
 */
#include "SpaceMapDrawing.h"

#include "TreemapRenderer.h"

namespace sorvane {

SpaceMapFrame SpaceMapDrawing::draw(const SpaceMapTree& tree, const Request& request)
{
    SpaceMapFrame frame;
    frame.root = request.root;
    const int width = request.size.width(), height = request.size.height();
    frame.layout = request.index ? TreemapLayout::build(*request.index, request.root, width, height)
                                 : TreemapLayout::build(tree, request.root, width, height);
    TreemapRenderer::Look look;
    // These are plain pointers; the request's shared pointers keep the vectors alive until
    // render() returns.
    look.groups = request.groups.get();
    look.cleanable = request.cleanable.get();
    look.tint_cleanable = request.tint_cleanable;
    if (request.with_names)
        look.name = [&tree](TreemapSource::Entry e) { return QString::fromStdString(tree.name(e)); };
    frame.image = TreemapRenderer::render(frame.layout, look);
    frame.total_bytes = tree.size(request.root);
    if (request.figures) {
        // A folder without children has no sums, so the frame keeps its zeros. cleanable_counted
        // is set regardless, which tells a counted zero from one never counted.
        if (const auto sums = request.figures->of(request.root)) {
            frame.group_bytes = sums->group_bytes;
            frame.cleanable_bytes = sums->cleanable_bytes;
        }
        frame.cleanable_counted = request.figures->counts_cleanable();
    }
    return frame;
}

std::vector<std::uint8_t> SpaceMapDrawing::groups_of(const SpaceMapTree& tree)
{
    // Removed entries are no longer reached: they keep the folder's look.
    std::vector<std::uint8_t> groups(tree.entry_count(), FileTypeGroups::Folder);
    std::vector<TreemapSource::Entry> stack{tree.root()};
    while (!stack.empty()) {
        const TreemapSource::Entry e = stack.back();
        stack.pop_back();
        // Folders, links and mount points keep the Folder value the vector was filled with.
        if (tree.kind(e) == SpaceMapTree::Kind::File)
            groups[e] = tree.file_type(e);
        const std::uint32_t n = tree.child_count(e);
        for (std::uint32_t i = 0; i < n; ++i)
            stack.push_back(tree.child(e, i));
    }
    return groups;
}

}  // namespace sorvane
