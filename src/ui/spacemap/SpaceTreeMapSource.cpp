/*
 * Translates the engine's entry kinds into the map's, one to one.
 */
#include "SpaceTreeMapSource.h"

namespace sorvane {

SpaceMapTree::Kind SpaceTreeMapSource::kind(Entry e) const
{
    switch (tree_.kind(e)) {
    case SpaceTree::Kind::File: return Kind::File;
    case SpaceTree::Kind::Folder: return Kind::Folder;
    case SpaceTree::Kind::Link: return Kind::Link;
    case SpaceTree::Kind::MountPoint: return Kind::MountPoint;
    case SpaceTree::Kind::Other: return Kind::Other;
    case SpaceTree::Kind::UnreadableFolder: return Kind::UnreadableFolder;
    }
    // The switch has no default, so compilers can warn of an unhandled kind; an unlisted value
    // becomes Other, which removal leaves alone.
    return Kind::Other;
}

}  // namespace sorvane
