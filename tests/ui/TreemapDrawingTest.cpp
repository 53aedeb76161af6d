// The colour table of file types and what the shading draws with it.
#include "FileTypeGroups.h"
#include "HandBuiltTree.h"
#include "TreemapRenderer.h"

#include <QColor>
#include <QSet>
#include <QtTest>

using namespace sorvane;

// addColumn and QFETCH carry the enum in a QVariant, so Qt's metatype system must know it by its
// full name, declared outside any namespace and above their first use.
Q_DECLARE_METATYPE(sorvane::FileTypeGroups::Group)

class TreemapDrawingTest : public QObject {
    Q_OBJECT
private slots:
    void file_types_data();
    void file_types();
    void every_group_has_a_colour_and_a_name_of_its_own();
    void cushions_are_lit_from_the_upper_left();
    void each_tile_is_painted_in_its_group_and_the_folder_keeps_the_rest();
    void cleanable_tiles_are_hatched_only_when_asked();
    void every_pixel_is_lit_as_its_cushion_says();
};

void TreemapDrawingTest::file_types_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<FileTypeGroups::Group>("group");
    QTest::newRow("video") << "holiday.mp4" << FileTypeGroups::Video;
    QTest::newRow("upper case") << "HOLIDAY.MKV" << FileTypeGroups::Video;
    QTest::newRow("mixed case") << "Scan.JpEg" << FileTypeGroups::Image;
    QTest::newRow("audio") << "song.flac" << FileTypeGroups::Audio;
    QTest::newRow("archive") << "backup.tar.gz" << FileTypeGroups::Archive;
    QTest::newRow("disk image") << "win11.iso" << FileTypeGroups::Archive;
    QTest::newRow("document") << "报告.docx" << FileTypeGroups::Document;
    QTest::newRow("program") << "setup.exe" << FileTypeGroups::Program;
    QTest::newRow("library") << "qt5core.dll" << FileTypeGroups::Program;
    QTest::newRow("system") << "pagefile.sys" << FileTypeGroups::System;
    QTest::newRow("first in the table") << "clip.3gp" << FileTypeGroups::Video;
    QTest::newRow("last in the table") << "data.zst" << FileTypeGroups::Archive;
    QTest::newRow("longest extension") << "budget.numbers" << FileTypeGroups::Document;
    QTest::newRow("unknown") << "notes.xyz" << FileTypeGroups::Other;
    QTest::newRow("no extension") << "Makefile" << FileTypeGroups::Other;
    // A leading dot starts a bare name and a trailing dot leaves nothing after it, so neither .mp4
    // nor video.mp4. counts as a video.
    QTest::newRow("a dot first is no extension") << ".mp4" << FileTypeGroups::Other;
    QTest::newRow("a dot last") << "video.mp4." << FileTypeGroups::Other;
    // Nine letters, against the seven of numbers; the next row has only a prefix of mp4. Both must
    // miss, because a match has to be of the whole extension.
    QTest::newRow("longer than any") << "file.mp4mp4mp4" << FileTypeGroups::Other;
    QTest::newRow("an extension's start") << "file.mp" << FileTypeGroups::Other;
    QTest::newRow("not utf-8") << QString::fromLatin1("a.\xe9xe") << FileTypeGroups::Other;
}

void TreemapDrawingTest::file_types()
{
    QFETCH(QString, name);
    QFETCH(FileTypeGroups::Group, group);
    const std::string utf8 = name.toStdString();
    QCOMPARE(FileTypeGroups::group_of(utf8), group);
}

void TreemapDrawingTest::every_group_has_a_colour_and_a_name_of_its_own()
{
    // Sets drop duplicates, so they reach kCount entries only if no two groups share a colour or a
    // name.
    QSet<QString> colours, names;
    for (int g = 0; g < FileTypeGroups::kCount; ++g) {
        const auto group = static_cast<FileTypeGroups::Group>(g);
        const QColor c(FileTypeGroups::color(group));
        QVERIFY(c.isValid());
        // QColor::rgb() puts the opacity, 0xff here, in the top byte; the mask removes it so that
        // the text form and the numeric form of the colour can be compared.
        QCOMPARE(c.rgb() & 0xffffff, FileTypeGroups::rgb(group));
        colours << FileTypeGroups::color(group);
        names << QString::fromUtf8(FileTypeGroups::name(group));
    }
    QCOMPARE(colours.size(), int(FileTypeGroups::kCount));
    QCOMPARE(names.size(), int(FileTypeGroups::kCount));
    QCOMPARE(QString::fromUtf8(FileTypeGroups::name(FileTypeGroups::Video)), QString("视频"));
    QCOMPARE(QString::fromUtf8(FileTypeGroups::name(FileTypeGroups::Other)), QString("其他"));
}

void TreemapDrawingTest::cushions_are_lit_from_the_upper_left()
{
    HandBuiltTree tree;
    tree.add(0, 100);
    const TreemapLayout layout = TreemapLayout::build(tree, 0, 200, 200);
    // Tile 0 is the root; the only file comes next and fills the whole 200 x 200, so its ridge is
    // at 100,100.
    const TreemapTile& tile = layout.tiles()[1];
    // The ridge's top is in the middle; the slope that faces the light is
    // brighter than the one that faces away.
    QVERIFY(TreemapRenderer::light(tile, 40, 40) > TreemapRenderer::light(tile, 160, 160));
    QVERIFY(TreemapRenderer::light(tile, 40, 100) > TreemapRenderer::light(tile, 160, 100));
    QVERIFY(TreemapRenderer::light(tile, 100, 40) > TreemapRenderer::light(tile, 100, 160));
    QVERIFY(TreemapRenderer::light(tile, 100, 100) > TreemapRenderer::light(tile, 199, 199));
}

void TreemapDrawingTest::each_tile_is_painted_in_its_group_and_the_folder_keeps_the_rest()
{
    // The sizes add up to 90,200 bytes on 11,000 pixels, about 0.122 pixel a byte: the video gets
    // some 7,317 pixels, the document 3,659, and the 200 single bytes together 24, enough for a
    // remainder tile.
    HandBuiltTree tree;
    const auto video = tree.add(0, 60000, "a.mp4");
    const auto doc = tree.add(0, 30000, "b.pdf");
    for (int i = 0; i < 200; ++i)
        tree.add(0, 1);  // an eighth of a pixel each, left to the folder
    // Indexed by entry, so it is sized only after the last add(); entry 0 is the root folder.
    std::vector<std::uint8_t> groups(tree.entry_count(), FileTypeGroups::Other);
    groups[0] = FileTypeGroups::Folder;
    groups[video] = FileTypeGroups::Video;
    groups[doc] = FileTypeGroups::Document;
    const TreemapLayout layout = TreemapLayout::build(tree, 0, 110, 100);
    TreemapRenderer::Look look;
    look.groups = &groups;
    const QImage image = TreemapRenderer::render(layout, look);
    QCOMPARE(image.size(), QSize(110, 100));
    // Shading multiplies the three channels by one factor, which changes the brightness but hardly
    // the hue, so the middle of a tile can be compared with the plain group colour.
    const auto hue_at = [&image](const TreemapTile& t) {
        return image.pixelColor((t.px0() + t.px1()) / 2, (t.py0() + t.py1()) / 2).hsvHue();
    };
    const auto& tiles = layout.tiles();
    QCOMPARE(tiles[1].entry, video);
    QCOMPARE(hue_at(tiles[1]), QColor(FileTypeGroups::color(FileTypeGroups::Video)).hsvHue());
    QCOMPARE(tiles[2].entry, doc);
    QVERIFY(std::abs(hue_at(tiles[2]) - QColor(FileTypeGroups::color(FileTypeGroups::Document)).hsvHue()) <= 2);
    QVERIFY(tiles[3].remainder);
    // A grey has no saturation at any brightness: the remainder wears the folder's colour.
    QCOMPARE(image.pixelColor((tiles[3].px0() + tiles[3].px1()) / 2, (tiles[3].py0() + tiles[3].py1()) / 2).hsvSaturation(), 0);
}

void TreemapDrawingTest::cleanable_tiles_are_hatched_only_when_asked()
{
    HandBuiltTree tree;
    const auto temp = tree.add(0, 50, "x.tmp");
    tree.add(0, 50, "y.tmp");
    std::vector<std::uint8_t> groups(tree.entry_count(), FileTypeGroups::System);
    std::vector<std::uint8_t> cleanable(tree.entry_count(), 0);
    cleanable[temp] = 1;
    const TreemapLayout layout = TreemapLayout::build(tree, 0, 100, 50);
    TreemapRenderer::Look look;
    look.groups = &groups;
    look.cleanable = &cleanable;
    const auto green_pixels = [&](const QImage& image, int from, int to) {
        int n = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = from; x < to; ++x) {
                const QColor c = image.pixelColor(x, y);
                // The tint has no red and more green than blue, and dimming keeps those
                // proportions, so hatched pixels are told apart by ratio and not by brightness.
                n += c.green() > 2 * c.red() && c.green() > c.blue();
            }
        return n;
    };
    const QImage plain = TreemapRenderer::render(layout, look);
    QCOMPARE(green_pixels(plain, 0, 100), 0);
    look.tint_cleanable = true;
    const QImage tinted = TreemapRenderer::render(layout, look);
    const TreemapTile& t = layout.tiles()[*layout.tile_of(temp)];
    // Stripes two pixels wide in every six cover about a third of the tile's 2,500 pixels, some
    // 833; 250 leaves ample room.
    QVERIFY(green_pixels(tinted, t.px0(), t.px1()) > 250);
    // Equal sizes do not say which half the marked file gets, so the other half is worked out from
    // where its tile starts.
    const int other_from = t.px0() == 0 ? t.px1() : 0, other_to = t.px0() == 0 ? 100 : t.px0();
    QCOMPARE(green_pixels(tinted, other_from, other_to), 0);
}

// Pixel by pixel against light(), the shading's own formula in double
// precision: tiles one to a dozen pixels wide (pixels are lit several at a
// time, and a row's last few are where that goes wrong), nested a few deep,
// half of them hatched, in stripes that run on across rows and tiles.
void TreemapDrawingTest::every_pixel_is_lit_as_its_cushion_says()
{
    HandBuiltTree tree;
    std::vector<TreemapSource::Entry> files;
    TreemapSource::Entry folder = 0;
    for (int level = 0; level < 3; ++level) {
        // Each folder goes inside the one before, so a pixel of level2 can lie on the edges of up
        // to three folders.
        folder = tree.add_folder(folder, "level" + std::to_string(level));
        // Sizes grow with the square of i, from 1 to 10,800 bytes. With 442,860 bytes on 14,601
        // pixels a byte is 0.033 pixel, so the tiles run from just over one pixel (i = 6 in
        // level0, 1.19) up to about 356.
        for (int i = 1; i <= 60; ++i)
            files.push_back(tree.add(folder, std::uint64_t(i) * i * (level + 1), "f" + std::to_string(i) + ".mp4"));
    }
    std::vector<std::uint8_t> groups(tree.entry_count(), FileTypeGroups::Folder);
    std::vector<std::uint8_t> cleanable(tree.entry_count(), 0);
    for (std::size_t i = 0; i < files.size(); ++i) {
        groups[files[i]] = static_cast<std::uint8_t>(i % FileTypeGroups::kFileGroups);
        cleanable[files[i]] = i % 2;
    }
    const TreemapLayout layout = TreemapLayout::build(tree, 0, 157, 93);
    TreemapRenderer::Look look;
    look.groups = &groups;
    look.cleanable = &cleanable;
    look.tint_cleanable = true;
    const QImage image = TreemapRenderer::render(layout, look);
    const std::uint32_t tint = 0x00ff88;
    int widths_seen = 0, checked = 0, hatched = 0, framed = 0;
    std::vector<bool> width_seen(13, false);
    const auto& tiles = layout.tiles();
    for (std::uint32_t i = 0; i < tiles.size(); ++i) {
        const TreemapTile& t = tiles[i];
        if (!layout.is_leaf(i))
            continue;
        const int w = t.px1() - t.px0();
        if (w >= 1 && w <= 12 && !width_seen[w]) {
            width_seen[w] = true;
            ++widths_seen;
        }
        const auto group = t.remainder ? FileTypeGroups::Folder : static_cast<FileTypeGroups::Group>(groups[t.entry]);
        // A folder's frame darkens its outermost pixels (those of a tile
        // inside it), a quarter each time, once for each folder whose edge
        // the pixel is on.
        const auto frames_through = [&](int x, int y) {
            int n = 0;
            for (std::uint32_t a = t.parent; a != TreemapTile::kNone && a != 0; a = tiles[a].parent) {
                const TreemapTile& f = tiles[a];
                const int fx1 = f.px1() - 1, fy1 = f.py1() - 1;
                // Folders under seven pixels either way have no frame: from 10 to 17, fx1 is 16
                // and the difference 6, just enough.
                if (fx1 - f.px0() < 6 || fy1 - f.py0() < 6)
                    continue;
                n += x == f.px0() || x == fx1 || y == f.py0() || y == fy1;
            }
            return n;
        };
        for (int y = t.py0(); y < t.py1(); ++y) {
            for (int x = t.px0(); x < t.px1(); ++x) {
                // x and y are positions in the image, not in the tile, which lets the stripes run
                // on. A remainder carries its folder's entry, so it is ruled out before cleanable
                // is read.
                const bool stripe = !t.remainder && cleanable[t.entry] && (x + y) % 6 < 2;
                hatched += stripe;
                const std::uint32_t rgb = stripe ? tint : FileTypeGroups::rgb(group);
                // Light is taken at the pixel's centre and scaled to 256ths: 1.0 becomes 256, 0.5
                // becomes 128.
                const auto k256 = static_cast<std::uint32_t>(TreemapRenderer::light(t, x + 0.5, y + 0.5) * 256);
                const QRgb px = image.pixel(x, y);
                const int expected[] = {int(rgb >> 16 & 0xff), int(rgb >> 8 & 0xff), int(rgb & 0xff)};
                const int got[] = {qRed(px), qGreen(px), qBlue(px)};
                const int frames = frames_through(x, y);
                framed += frames > 0;
                for (int c = 0; c < 3; ++c) {
                    // Channel 200 at k256 300 gives (60000 + 128) >> 8 = 234; one frame leaves 58,
                    // two leave 14. The cap at 255 comes before the shift, so an overlit pixel on
                    // a frame is darkened from 255.
                    const int want = std::min(255, int((expected[c] * k256 + 128) >> 8)) >> (2 * frames);
                    QVERIFY2(std::abs(got[c] - want) <= 2,
                             qPrintable(QString("tile %1, pixel %2,%3, channel %4: %5, not %6")
                                            .arg(i).arg(x).arg(y).arg(c).arg(got[c]).arg(want)));
                }
                ++checked;
            }
        }
    }
    // The loop proves little if the layout holds few narrow tiles, stripes or frames, so these
    // counts make sure they were met. A gap between leaves would leave checked short of 14,601, an
    // overlap would push it over.
    QVERIFY(widths_seen >= 8);
    QCOMPARE(checked, 157 * 93);
    QVERIFY(hatched > 500);
    QVERIFY(framed > 300);
}

QTEST_MAIN(TreemapDrawingTest)
#include "TreemapDrawingTest.moc"
