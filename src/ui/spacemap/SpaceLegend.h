#pragma once

#include "FileTypeGroups.h"

#include <QLabel>

#include <array>
#include <cstdint>

namespace sorvane {

// The map's key: each file type's colour with its share of the folder shown.
class SpaceLegend : public QLabel {
    Q_OBJECT
public:
    explicit SpaceLegend(QWidget* parent = nullptr);

    void show_shares(const std::array<std::uint64_t, FileTypeGroups::kCount>& bytes);
    void clear_shares();
    // "视频 12.3%", one for each file type, in table order.
    QStringList entries() const { return entries_; }

private:
    QStringList entries_;
};

}  // namespace sorvane
