/* The settings library's message box template and its controls (the
   framework's message box finds them by these ids in every program). Read by
   C++ and by the resource compiler, so only plain #defines live here. */
#ifndef KLV_ZRVGUI_MESSAGE_BOX_IDS_H
#define KLV_ZRVGUI_MESSAGE_BOX_IDS_H

#define IDD_ZG_MESSAGE_BOX 136
#define IDC_ZG_BOX_HEADER 1022
#define IDC_ZG_BOX_TEXT 1060
#define IDC_ZG_BOX_PANEL 1066
#define IDC_ZG_BOX_ICON 1070
/* The frame lines under the header: left, right, bottom. */
#define IDC_ZG_BOX_FRAME_LEFT 1112
#define IDC_ZG_BOX_FRAME_RIGHT 1113
#define IDC_ZG_BOX_FRAME_BOTTOM 1114

#endif
