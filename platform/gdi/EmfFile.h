// The enhanced-metafile file format: the picture a metafile holds, and its
// bytes in the platform's EMF record layout (little-endian records, each a
// type, a size and its fields, from EMR_HEADER to EMR_EOF).
//
// Recorded calls map to the platform's records where one exists (lines,
// shapes, fills of regions, clipping, paths, the state calls, blits and
// ExtTextOut with their pixels as DIBs, objects through the object table).
// TextOut is written as the ExtTextOut it equals, SelectClipRgn as
// ExtSelectClipRgn(RGN_COPY), PatBlt as a BitBlt without source. The calls
// that have no record of their own (DrawText, FillRect, FrameRect,
// InvertRect, DrawFocusRect, DrawFrameControl, SetTextCharacterExtra, the DC
// pen and brush colours, the origin offsets, the clip stack, a played
// metafile, notes) go into private GDI comments ("MGDR"): this reader reads
// them back exactly; other programs skip them. FillRect, FrameRect and
// InvertRect are also followed by the region record that draws the same
// (EMR_FILLRGN, EMR_FRAMERGN, EMR_INVERTRGN), for other programs; the
// private record says how many such stand-ins follow, and this reader passes
// over them.
//
// Object-table entries are shared by equal descriptions and never deleted.
// Record bounds are written empty (0, 0, -1, -1); the header's bounds are the
// frame in device pixels. ExtTextOut without advances is written without a
// Dx array (offDx 0).
//
// The reader accepts what this writer produces and well-formed files of
// other programs: records it does not know are skipped; anything malformed
// (sizes, offsets, counts, DIBs, object indexes, a missing EMR_EOF) is refused
// with a message that names the record.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi/Recording.h"

struct TEnhMetaPicture {
    RECT Frame;              // 0.01 mm, right and bottom exclusive
    RECT FramePixels;        // the frame in reference-device pixels
    SIZE DevicePixels;       // the reference device's size in pixels
    SIZE DeviceMicrometers;  // and in micrometres
    std::u16string Description;
    std::vector<TGdiCall> Calls;
};

// A frame in 0.01 mm as reference-device pixels (rounded to nearest).
[[nodiscard]] RECT FrameToPixels(const RECT& frame, SIZE devicePixels, SIZE deviceMicrometers);

[[nodiscard]] std::vector<std::uint8_t> WriteEnhMetaFileBytes(const TEnhMetaPicture& picture);
// nullptr with `error` set when the bytes are not a metafile this reader can
// use. Nested metafiles (a played metafile recorded into another) are read
// to a depth of 4.
[[nodiscard]] std::shared_ptr<TEnhMetaPicture> ReadEnhMetaFileBytes(std::span<const std::uint8_t> data,
                                                                    std::string& error);
