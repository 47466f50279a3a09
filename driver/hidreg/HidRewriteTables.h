// The fixed layout of the HID-register devices' configuration descriptor, piece by piece.
#pragma once

#include "driver/hidreg/HidSettings.h"

#include <cstddef>

enum HidPiece
{
    PieceConfiguration,
    PieceControlInterface,
    PieceHeader,
    PieceRenderInput,
    PieceMicInput,
    PieceMicRecord,
    PieceMicAnalog,
    PieceRenderMixer,
    PieceMasterUnit,
    PieceOutput,
    PieceStereoMixer,
    PieceCaptureOutput,
    PieceSelector,
    PieceLineInput,
    PieceLineRecord,
    PieceLineAnalog,
    PieceSpdifInput,
    PieceStereoMixRecord,
    PieceSpdifRecord,
    PieceStreamingZero,
    PieceRender8,
    PieceRender2,
    PieceRender4,
    PieceRender6,
    PieceRenderLast,
    PieceCapture,
    PieceCount
};

// When a piece is left out: never, when its one setting is set, or by a rule of the rewrite.
enum HidDropRule
{
    DropNever,
    DropBySetting,
    DropWithBothAnalogPaths,    // the render mixer
    DropWithAllCaptureInputs,   // capture output terminal and capture streaming interface
    DropBelowTwoRecordSources,  // the record selector
};

struct HidPieceRow
{
    USHORT offset;
    UCHAR length;
    UCHAR bLength;  // of the piece's first descriptor
    UCHAR type;
    UCHAR subtype;  // 0: not a class-specific descriptor
    HidDropRule rule;
    HidSetting setting;  // DropBySetting
    UCHAR recordSource;  // the unit id it gives the record selector, 0 for none
};
extern const HidPieceRow kHidPieces[PieceCount];

// The record selector's sources in input order.
extern const UCHAR kHidRecordSources[4];
