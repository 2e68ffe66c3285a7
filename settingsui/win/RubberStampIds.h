/* The settings library's rubber-stamp profile dialog: template, controls,
   icons and texts. Read by the resource compiler: plain #defines only. */
#ifndef KLV_ZRVGUI_RUBBER_STAMP_IDS_H
#define KLV_ZRVGUI_RUBBER_STAMP_IDS_H

#define IDD_RS_PROFILE 138

#define IDC_RS_HEADER 1002
#define IDC_RS_NEW 1168
#define IDC_RS_DELETE 1163
#define IDC_RS_RENAME 1171
#define IDC_RS_APPLY 1316
#define IDC_RS_LIST_LABEL 1167
#define IDC_RS_LIST 1170
#define IDC_RS_NAME 1169
#define IDC_RS_POWERS 1226
#define IDC_RS_IMAGE_LABEL 1208
#define IDC_RS_INVERT 1164
#define IDC_RS_MIRROR 1165
#define IDC_RS_PREVIEW 1166
#define IDC_RS_FRAME_LEFT 1112
#define IDC_RS_FRAME_RIGHT 1113
#define IDC_RS_FRAME_BOTTOM 1114
/* Column j (0..17): slider IDC_RS_SLIDER_FIRST + j, percent edit
   IDC_RS_PERCENT_FIRST + j; step columns 1..16: count edit
   IDC_RS_COUNT_FIRST + j - 1. The step switches are 1227..1234 and
   1236..1243. */
#define IDC_RS_SLIDER_FIRST 1172
#define IDC_RS_PERCENT_FIRST 1190
#define IDC_RS_COUNT_FIRST 1209

#define IDI_RS_PAGE_BOTH 335
#define IDI_RS_PAGE_INVERTED 336
#define IDI_RS_PAGE_MIRRORED 337
#define IDI_RS_PAGE 339

#define IDS_RS_POWERS 2096
#define IDS_RS_CAPTION 2097
#define IDS_RS_CLOSE 2098
#define IDS_RS_DELETE 2100
#define IDS_RS_RENAME 2101
#define IDS_RS_TAPER_SELECTION 2103
#define IDS_RS_NORMAL 2104
#define IDS_RS_WIDE 2105
#define IDS_RS_SUPER_WIDE 2106
#define IDS_RS_PRE_INK 2107
#define IDS_RS_POROUS 2108
#define IDS_RS_CUSTOM_SHOULDER 2109
#define IDS_RS_DELETE_QUESTION 2110
#define IDS_RS_INVERT 2111
#define IDS_RS_MIRROR 2112
#define IDS_RS_IMAGE_OPTIONS 2113
/* Told when the profiles could not be written. */
#define IDS_RS_NOT_SAVED 2990

#endif
