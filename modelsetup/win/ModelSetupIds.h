/* The install helper's resources. Read by C++ and by the resource compiler,
   so only plain #defines live here. */
#ifndef KLV_MODELSETUP_IDS_H
#define KLV_MODELSETUP_IDS_H

#define IDD_PROMPT_ID 101
#define IDD_INSTALL_MESSAGE_BOX 102

/* Push buttons: disabled, hover, normal, pressed. */
#define IDB_INSTALL_BUTTON_DISABLED 115
#define IDB_INSTALL_BUTTON_HOVER 116
#define IDB_INSTALL_BUTTON_NORMAL 117
#define IDB_INSTALL_BUTTON_PRESSED 118
/* Header bar parts: left, right, middle. */
#define IDB_INSTALL_HEADER_LEFT 1020
#define IDB_INSTALL_HEADER_RIGHT 1021
#define IDB_INSTALL_HEADER_MIDDLE 1022

#define IDC_INSTALL_FRAME_LEFT 1001
#define IDC_INSTALL_FRAME_BOTTOM 1003
#define IDC_INSTALL_FRAME_RIGHT 1005
#define IDC_PROMPT_HEADER 1011
#define IDC_MODEL_38 1057
#define IDC_MODEL_40 1058
#define IDC_MODEL_60 1060
#define IDC_MODEL_62 1061
#define IDC_MODEL_64 1062

#define IDS_INSTALL_OK 20001
#define IDS_INSTALL_CANCEL 20002
#define IDS_INSTALL_YES 20003
#define IDS_INSTALL_NO 20004
#define IDS_SELECT_MODEL 20005
#define IDS_NO_MODEL_CAPTION 20006
#define IDS_NO_MODEL_TEXT 20007

#endif
