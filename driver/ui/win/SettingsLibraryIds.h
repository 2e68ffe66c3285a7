#pragma once
// Resource ids of the settings library launch page.

// The empty page of class-12 sheets; it only hosts the launch.
#define IDD_SETTINGS_LIBRARY_PAGE 4096
