// Enhanced metafiles: pictures kept as the drawing calls that made them.
//
// CreateEnhMetaFile gives a DC that records every call (Recording.h) and
// rasterises nothing; CloseEnhMetaFile turns the recording into a metafile
// handle, an immutable list of calls shared by its copies. PlayEnhMetaFile
// plays the calls onto any DC with the picture's frame mapped onto a
// rectangle: the recorded coordinates, pen widths and fonts scale by the
// rectangle's size over the frame's (each axis on its own), and at equal sizes
// the played picture equals the direct drawing pixel for pixel, wherever the
// rectangle lies. The file format is the platform's EMF (EmfFile.h).
//
// Frames: CreateEnhMetaFile takes the frame in 0.01 mm and converts it to
// the reference device's pixels (its resolution from GetDeviceCaps; without
// a reference DC, a screen of 1024 x 768 pixels at 96 dpi); that pixel
// rectangle, right and bottom exclusive, is what
// PlayEnhMetaFile maps onto its rectangle. Without a frame the picture's
// frame is the reference device's whole area. A metafile DC answers
// GetDeviceCaps and GetClipBox like its reference device.
//
// Failures return nullptr, 0 or FALSE and set GetLastError:
// ERROR_INVALID_HANDLE for handles that are not live metafiles or metafile
// DCs, ERROR_INVALID_PARAMETER for missing arguments, ERROR_FILE_NOT_FOUND and
// ERROR_WRITE_FAULT for files, ERROR_INVALID_DATA for malformed metafile
// bytes (ReadEnhMetaFile gives the reason as text).
//
// Used from the GUI thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/gdi/WinTypes.h"
#include "platform/rtl/Exception.h"  // GetLastError and the error numbers

// The first record of every metafile, byte-exact with the file (108 bytes).
struct ENHMETAHEADER {
    DWORD iType = 1;                // EMR_HEADER
    DWORD nSize = 108;              // of this record, description included
    RECT rclBounds;                 // device pixels, inclusive
    RECT rclFrame;                  // 0.01 mm, inclusive
    DWORD dSignature = 0x464D4520;  // " EMF"
    DWORD nVersion = 0x10000;
    DWORD nBytes = 0;  // of the whole file
    DWORD nRecords = 0;
    WORD nHandles = 1;  // object-table size, entry 0 reserved
    WORD sReserved = 0;
    DWORD nDescription = 0;  // UTF-16 units, terminating zeros included
    DWORD offDescription = 0;
    DWORD nPalEntries = 0;
    SIZE szlDevice;       // the reference device in pixels
    SIZE szlMillimeters;  // and in millimetres
    DWORD cbPixelFormat = 0;
    DWORD offPixelFormat = 0;
    DWORD bOpenGL = 0;
    SIZE szlMicrometers;  // the reference device in micrometres
};
static_assert(sizeof(ENHMETAHEADER) == 108);

constexpr DWORD ENHMETA_SIGNATURE = 0x464D4520;

// A DC that records into a new metafile. `reference` (nullptr: the screen)
// gives the resolution and the device size; `fileName`, when given, is
// written by CloseEnhMetaFile; `frame` is in 0.01 mm (nullptr: the reference
// device's area); `description` is "application\0picture\0\0" or nullptr.
[[nodiscard]] HDC CreateEnhMetaFileA(HDC reference, const char* fileName, const RECT* frame, const char* description);
[[nodiscard]] HDC CreateEnhMetaFileW(HDC reference, const char16_t* fileName, const RECT* frame,
                                     const char16_t* description);
// Ends the recording and deletes the DC. nullptr when the DC is not a
// metafile DC or its file cannot be written.
[[nodiscard]] HENHMETAFILE CloseEnhMetaFile(HDC dc);

// Plays the metafile's frame into `rect` (the DC's logical units). The DC's
// state, mapping and clip are as before afterwards; the picture draws only
// inside the clip the DC had.
BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT* rect);

BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);
// A new handle to the same picture; with a file name, the picture is also
// written there (and nullptr returned when that fails).
[[nodiscard]] HENHMETAFILE CopyEnhMetaFileA(HENHMETAFILE metafile, const char* fileName);
// Reads a metafile file.
[[nodiscard]] HENHMETAFILE GetEnhMetaFileA(const char* fileName);

// The file bytes: with a null buffer the size, otherwise the bytes copied
// (0 when the buffer is too small).
UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* buffer);
[[nodiscard]] HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data);
// The same, saying what is wrong with bytes it refuses.
[[nodiscard]] HENHMETAFILE ReadEnhMetaFile(std::span<const std::uint8_t> data, std::string& error);

// Copies up to `size` bytes of the header; with a null buffer, or always,
// returns the header's size (108), 0 for an invalid handle.
UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER* header);
// Copies up to `count` units of the description; with a null buffer returns
// its length; 0 when there is none, GDI_ERROR for an invalid handle.
UINT GetEnhMetaFileDescriptionW(HENHMETAFILE metafile, UINT count, char16_t* buffer);
