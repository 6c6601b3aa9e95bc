/*
 * Turns a character picture into a cursor: PictureBits makes a one-bit image from chosen
 * characters of kHandPicture, and HandCursor combines two such images, the black pixels and the
 * opaque ones, into a cursor that is built once and handed out by value.
 */
#include "ui/handcursor.h"

#include <QBitmap>
#include <QImage>

#include <cstring>

namespace {

constexpr int kCursorSide = 32;
constexpr int kHotSpot = 15;

// '#' outline (black), '.' inside (white), ' ' transparent.
constexpr const char* kHandPicture[kCursorSide] = {
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "             ##                 ",
    "         ## #..###              ",
    "        #..##..#..#             ",
    "        #..##..#..# #           ",
    "         #..#..#..##.#          ",
    "         #..#..#..#..#          ",
    "      ## #.......#...#          ",
    "     #..##...........#          ",
    "     #...#...........#          ",
    "      #..............#          ",
    "       #.............#          ",
    "       #............#           ",
    "        #...........#           ",
    "        #..........#            ",
    "         #.........#            ",
    "          #........#            ",
    "          #........#            ",
    "          ##########            ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
};

// One bit per pixel: set where the picture shows one of the given characters.
QBitmap PictureBits(const char* characters) {
    QImage image(kCursorSide, kCursorSide, QImage::Format_MonoLSB);
    image.setColorCount(2);
    // QBitmap takes black for a set bit, so index 1 has to be black; with the two swapped the
    // shape would come out inverted.
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    for (int y = 0; y < kCursorSide; ++y)
        for (int x = 0; x < kCursorSide; ++x) {
            const char pixel = kHandPicture[y][x];
            // strchr also finds the terminating zero of its string, so without the first test a
            // zero character would count as a match.
            const bool set = pixel != '\0' && std::strchr(characters, pixel) != nullptr;
            image.setPixel(x, y, set ? 1 : 0);
        }
    return QBitmap::fromImage(image);
}

}  // namespace

QCursor HandCursor() {
    // Set in both bitmaps is black, in the mask alone white, in neither transparent. Built on the
    // first call, because bitmaps need a running QGuiApplication.
    static const QCursor cursor(PictureBits("#"), PictureBits("#."), kHotSpot, kHotSpot);
    return cursor;
}
