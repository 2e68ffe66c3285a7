/* Resource ids of the control panel's property sheet, its family page
   templates, the please-wait screen and their bitmaps. Read by C++ and by
   the resource compiler, so only plain #defines live here. */
#ifndef KLV_PANEL_SHEET_IDS_H
#define KLV_PANEL_SHEET_IDS_H

/* The status strip's lights: receive on, transmit on, off (all one size). */
#define IDB_LIGHT_RECEIVE 300
#define IDB_LIGHT_TRANSMIT 301
#define IDB_LIGHT_OFF 302

/* Tab button parts: left cap, right cap, middle per state. */
#define IDB_TAB_LEFT 340
#define IDB_TAB_RIGHT 341
#define IDB_TAB_MIDDLE 139
#define IDB_TAB_PRESSED_LEFT 142
#define IDB_TAB_PRESSED_RIGHT 143
#define IDB_TAB_PRESSED_MIDDLE 141
#define IDB_TAB_HOVER_LEFT 343
#define IDB_TAB_HOVER_RIGHT 342
#define IDB_TAB_HOVER_MIDDLE 150

/* The please-wait screen: with an icon, and without one. */
#define IDD_PLEASE_WAIT 932
#define IDD_PLEASE_WAIT_WIDE 933
#define IDC_WAIT_ICON 1303
#define IDC_WAIT_MESSAGE 1193
#define IDC_WAIT_COUNTDOWN 1194

/* Controls of every page template: header, frame lines, corner buttons. */
#define IDC_PAGE_HEADER 1022
#define IDC_PAGE_FRAME_LEFT 1042
#define IDC_PAGE_FRAME_RIGHT 1043
#define IDC_PAGE_CORNER_LEFT 1044
#define IDC_PAGE_FRAME_BOTTOM 1045
#define IDC_PAGE_CORNER_RIGHT 1046

#endif
