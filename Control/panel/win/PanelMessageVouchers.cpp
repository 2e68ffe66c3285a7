/*
 * Each send leaves a record of its message and values in a table of sixteen slots, and the window
 * procedure must find and clear a matching record before it acts. A lock guards the table but is
 * never held across SendMessageW, or a panel on another thread could not take the voucher.
 */
#include "Control/panel/win/PanelMessageVouchers.h"

#include "common/framework/CriticalSection.h"

namespace klv {
namespace {

// Sends under way at once: the user-interface thread and a few workers.
constexpr int kVoucherSlots = 16;

struct Voucher {
    bool inUse;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

struct VoucherBook {
    CriticalSection lock;
    Voucher slots[kVoucherSlots] = {};
};

VoucherBook& Book() {
    static VoucherBook book;
    return book;
}

int Leave(UINT message, WPARAM wParam, LPARAM lParam) {
    VoucherBook& book = Book();
    ScopedLock hold(book.lock);
    for (int i = 0; i < kVoucherSlots; ++i) {
        if (book.slots[i].inUse) continue;
        book.slots[i] = {true, message, wParam, lParam};
        return i;
    }
    return -1;
}

// A voucher the window procedure did not take must not outlive its send. The values are compared
// because another thread may have refilled the slot meanwhile.
void Withdraw(int slot, UINT message, WPARAM wParam, LPARAM lParam) {
    VoucherBook& book = Book();
    ScopedLock hold(book.lock);
    Voucher& v = book.slots[slot];
    if (v.inUse && v.message == message && v.wParam == wParam && v.lParam == lParam) v.inUse = false;
}

}  // namespace

LRESULT SendPanelMessage(HWND panel, UINT message, WPARAM wParam, LPARAM lParam) {
    const int slot = Leave(message, wParam, lParam);
    // With every slot taken the message goes without one and is refused.
    const LRESULT result = SendMessageW(panel, message, wParam, lParam);
    if (slot >= 0) Withdraw(slot, message, wParam, lParam);
    return result;
}

bool TakePanelMessageVoucher(UINT message, WPARAM wParam, LPARAM lParam) {
    VoucherBook& book = Book();
    ScopedLock hold(book.lock);
    for (Voucher& v : book.slots) {
        if (v.inUse && v.message == message && v.wParam == wParam && v.lParam == lParam) {
            // One voucher admits one message, so a repeat needs another send.
            v.inUse = false;
            return true;
        }
    }
    return false;
}

}  // namespace klv
