#pragma once
// The driver's rubber-stamp dialog: template, controls, icons and texts.
#define IDD_RUBBER_STAMP 4036

#define IDC_RS_NEW 4
#define IDC_RS_DELETE 1632
#define IDC_RS_RENAME 1891
#define IDC_RS_LIST 1889
#define IDC_RS_LIST_LABEL 1863
#define IDC_RS_NAME 1888
#define IDC_RS_COUNT_LABEL 1895
#define IDC_RS_INVERT 1752
#define IDC_RS_MIRROR 1755
#define IDC_RS_PREVIEW 1774
#define IDC_RS_POWER_GROUP 1882
#define IDC_RS_APPLY 1890
// Column j's scroll bar is IDC_RS_SCROLL_FIRST + j (0..17); the step columns'
// count edits and switches are IDC_RS_COUNT_FIRST / IDC_RS_SWITCH_FIRST + step
// (0..15).
#define IDC_RS_SCROLL_FIRST 1864
#define IDC_RS_COUNT_FIRST 1912
#define IDC_RS_SWITCH_FIRST 1928
// The percent edits of columns 0..17.
#define IDC_RS_PERCENT_0 1549
#define IDC_RS_PERCENT_1 1551
#define IDC_RS_PERCENT_9 1578
#define IDC_RS_PERCENT_17 1586

// The page picture: neither, invert only, mirror only, both.
#define IDI_RS_PAGE 1159
#define IDI_RS_PAGE_INVERTED 1160
#define IDI_RS_PAGE_MIRRORED 1163
#define IDI_RS_PAGE_BOTH 1161

// The taper file's name and words, in the resource language Windows picks.
#define IDS_TAPER_FILE_NAME 12821
#define IDS_TAPER_GENERAL 12822
#define IDS_TAPER_HOW_MANY 12823
#define IDS_TAPER_NAME 12824
#define IDS_TAPER_STEP 12825
#define IDS_TAPER_NOT_SAVED 12826
