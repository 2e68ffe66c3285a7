/*
 * Gathers output in the device's buffer and passes it to the spooler only when the next piece
 * would not fit. SpoolWord, SpoolString and SpoolSink all end in SpoolByte or SpoolBytes, which
 * share the fill count cjSpooled. Whatever is still held at the end of a job needs an explicit
 * FlushSpoolBuffer.
 */
#include "driver/render/SpoolBuffer.h"

#include <cstring>

#include "driver/render/DriverHost.h"
#include "driver/render/Pdev.h"

namespace klv {

void ResetSpoolBuffer(PDEV& pdev) { pdev.cjSpooled = 0; }

int FlushSpoolBuffer(PDEV* pdev) {
    if (!pdev || !pdev->pbSpoolBuffer) return 0;
    if (pdev->cjSpooled == 0) return 1;
    uint32_t written = 0;
    const bool ok = pdev->pHost &&
                    pdev->pHost->WritePrinter(pdev->hDriver, pdev->pbSpoolBuffer, pdev->cjSpooled, &written);
    // A short write counts as a failure too, and the fill count is then left as it was.
    if (!ok || written != pdev->cjSpooled) {
        pdev->flAbort |= kAbortWriteFailed;
        return 0;
    }
    pdev->cjSpooled = 0;
    return 1;
}

int SpoolByte(PDEV& pdev, uint8_t value) {
    if (!pdev.pbSpoolBuffer) return 0;
    if (pdev.cjSpooled >= kSpoolBufferLimit && !FlushSpoolBuffer(&pdev)) return 0;
    pdev.pbSpoolBuffer[pdev.cjSpooled++] = value;
    return 1;
}

int SpoolBytes(PDEV& pdev, const void* data, int32_t count) {
    if (!pdev.pbSpoolBuffer) return 0;
    // A count of 0 is an error here, while SpoolString and SpoolSink accept empty input. Bytes
    // gathered earlier are still sent before the abort is flagged.
    if (!data || count < 1 || static_cast<uint32_t>(count) > kSpoolBufferLimit) {
        FlushSpoolBuffer(&pdev);
        pdev.flAbort |= kAbortWriteFailed;
        return 0;
    }
    // With 131070 bytes held one more fits, but two cause a flush first.
    if (pdev.cjSpooled + static_cast<uint32_t>(count) > kSpoolBufferLimit && !FlushSpoolBuffer(&pdev)) {
        return 0;
    }
    std::memcpy(pdev.pbSpoolBuffer + pdev.cjSpooled, data, static_cast<size_t>(count));
    pdev.cjSpooled += static_cast<uint32_t>(count);
    return 1;
}

int SpoolWord(PDEV& pdev, uint16_t value) {
    const uint8_t bytes[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return SpoolBytes(pdev, bytes, 2);
}

int SpoolString(PDEV& pdev, const char* text) {
    if (!text) return 0;
    const size_t n = std::strlen(text);
    return n == 0 ? 1 : SpoolSink(pdev).Put(text, n);
}

// Long keyword texts (comments reach 256022 characters) exceed what one
// SpoolBytes call takes, so they go in buffer-sized pieces.
bool SpoolSink::Put(const void* data, size_t n) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    int ok = 1;
    while (n > 0) {
        const size_t piece = n > kSpoolBufferLimit ? kSpoolBufferLimit : n;
        // A failed piece does not end the loop, only the result. 256022 bytes go as 131071 and
        // 124951.
        ok &= piece == 1 ? SpoolByte(pdev_, bytes[0]) : SpoolBytes(pdev_, bytes, static_cast<int32_t>(piece));
        bytes += piece;
        n -= piece;
    }
    return ok != 0;
}

}  // namespace klv
