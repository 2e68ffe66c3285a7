/* The go-to dialog's template (926) and its controls. Read by C++ and by the
   resource compiler, so only plain #defines live here. */
#ifndef KLV_PANEL_GOTO_IDS_H
#define KLV_PANEL_GOTO_IDS_H

#define IDD_GOTO 926

#define IDC_GOTO_MOVE_XY 1
#define IDC_GOTO_CLOSE 2
#define IDC_GOTO_MOVE_Z 3
#define IDC_GOTO_XY_GROUP 1080
#define IDC_GOTO_Z_GROUP 1081
#define IDC_GOTO_CURRENT_XY 1084
#define IDC_GOTO_X 1085
#define IDC_GOTO_X_SPIN 1087
#define IDC_GOTO_Y 1088
#define IDC_GOTO_Y_SPIN 1089
#define IDC_GOTO_X_LABEL 1090
#define IDC_GOTO_Y_LABEL 1091
#define IDC_GOTO_CURRENT_Z 1092
#define IDC_GOTO_Z 1094
#define IDC_GOTO_Z_SPIN 1095
#define IDC_GOTO_Z_LABEL 1096

#endif
