/*
 * Lays a job's pen values over the pen the stream announced and hands the result to the processor
 * as raw words. SetProcessorPen reads the processor's pen, ProcessorPenFromPenParam overwrites the
 * fields a job carries, and SetPen takes the merged copy. Fields not overwritten keep the
 * processor's values.
 */
#include "Control/panel/PenConversion.h"

#include <cstring>

#include "Control/jobs/processor/PJP.h"

namespace klv {
namespace {

// COLORREF 0x00BBGGRR to the drawing surface's 0x00RRGGBB.
uint32_t SurfaceOrder(uint32_t colorRef) {
    // Swaps red and blue and keeps green: 0x00112233 becomes 0x00332211.
    return ((colorRef & 0xFF) << 16) | (colorRef & 0xFF00) | ((colorRef >> 16) & 0xFF);
}

}  // namespace

PenSettings ProcessorPenFromPenParam(const PenParam& pen, const PenSettings& streamPen) {
    PenSettings out = streamPen;
    out.ColorValue = PenDisplayColor(pen.colorIndex);
    out.PixelColor = SurfaceOrder(out.ColorValue);
    out.Speed = pen.speed;
    out.Power = static_cast<int32_t>(pen.power);
    out.Rate = static_cast<int32_t>(pen.rate);
    out.ZDisp = static_cast<int32_t>(pen.z);
    out.Mode = static_cast<int32_t>(pen.mode);
    out.ModeNormal = static_cast<int32_t>(pen.modeNormal);
    out.ModeSpecial = static_cast<int32_t>(pen.modeSpecial);
    out.AirAssist = static_cast<int32_t>(pen.airAssist);
    out.Laser = static_cast<int32_t>(pen.commandByte);
    return out;
}

bool SetProcessorPen(PJP& processor, uint32_t n, const PenParam& pen) {
    const PenSettings settings = ProcessorPenFromPenParam(pen, processor.GetPen(n));
    int32_t words[PJP::kPenWords];
    // The copy below fills words exactly only while the two sizes agree.
    static_assert(sizeof words == sizeof settings);
    std::memcpy(words, &settings, sizeof words);
    return processor.SetPen(n, words);
}

}  // namespace klv
