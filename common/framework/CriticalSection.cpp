#include "common/framework/CriticalSection.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace klv {

#ifdef _WIN32
static_assert(sizeof(CRITICAL_SECTION) == (sizeof(void*) == 8 ? 40 : 24),
              "CriticalSection storage must match CRITICAL_SECTION");

static CRITICAL_SECTION* Native(unsigned char* storage) {
    return reinterpret_cast<CRITICAL_SECTION*>(storage);
}

// Spin count 1024 with the high bit set: the system allocates the section's
// wait event up front, so Enter cannot fail later for lack of memory.
CriticalSection::CriticalSection() { InitializeCriticalSectionAndSpinCount(Native(section_), 0x80000400); }
CriticalSection::~CriticalSection() { DeleteCriticalSection(Native(section_)); }
void CriticalSection::Enter() { EnterCriticalSection(Native(section_)); }
void CriticalSection::Leave() { LeaveCriticalSection(Native(section_)); }
bool CriticalSection::TryEnter() { return TryEnterCriticalSection(Native(section_)) != FALSE; }
#else
CriticalSection::CriticalSection() = default;
CriticalSection::~CriticalSection() = default;
void CriticalSection::Enter() { mutex_.lock(); }
void CriticalSection::Leave() { mutex_.unlock(); }
bool CriticalSection::TryEnter() { return mutex_.try_lock(); }
#endif

template <typename T>
static T ReadHeld(CriticalSection& section, const T& value) {
    section.Enter();
    const T result = *static_cast<const volatile T*>(&value);
    section.Leave();
    return result;
}

template <typename T>
static void WriteHeld(CriticalSection& section, T& value, T newValue) {
    section.Enter();
    *static_cast<volatile T*>(&value) = newValue;
    section.Leave();
}

int32_t CriticalSection::LockedRead(const int32_t& value) { return ReadHeld(*this, value); }
uint32_t CriticalSection::LockedRead(const uint32_t& value) { return ReadHeld(*this, value); }
void CriticalSection::LockedWrite(int32_t& value, int32_t newValue) { WriteHeld(*this, value, newValue); }
void CriticalSection::LockedWrite(uint32_t& value, uint32_t newValue) { WriteHeld(*this, value, newValue); }

void LockedWrite(CriticalSection* section, int32_t& value, int32_t newValue) {
    section->LockedWrite(value, newValue);
}
void LockedWrite(CriticalSection* section, uint32_t& value, uint32_t newValue) {
    section->LockedWrite(value, newValue);
}

CriticalSection& ProcessWideLock() {
    // A function-local static: made on first use (even during another
    // object's static initialisation) and deleted at process exit.
    static CriticalSection section;
    return section;
}

}  // namespace klv
