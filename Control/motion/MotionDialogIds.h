/* Resource ids of the Motion Parameters dialog (913), shared by its resource
   script and its code. */
#pragma once

#define IDD_MOTION_PARAMETERS 913

/* Command ids besides IDOK and IDCANCEL. */
#define IDC_MOTION_PRINT 1306         /* button: print the working copy to an ini file */
#define IDC_MOTION_PRINT_TO_FILE 1167 /* check box: PrintToFile */
#define IDC_MOTION_PRINT_V_DATA 1353  /* check box: VectorCsvEnable */

/* Power index combo boxes ("TBL0".."TBL7"). */
#define IDC_VECT_CONST_POWER_X 1085
#define IDC_VECT_CONST_POWER_Y 1086
#define IDC_VECT_RAMP_POWER_X 2149
#define IDC_VECT_RAMP_POWER_Y 2150
#define IDC_MANUAL_POWER_X 1100
#define IDC_MANUAL_POWER_Y 1105
#define IDC_RAST_CONST_POWER_X 1097
#define IDC_RAST_CONST_POWER_Y 1099
#define IDC_RAST_AIR_CONST_POWER_X 1171
#define IDC_RAST_AIR_CONST_POWER_Y 1174
#define IDC_RAST_RAMP_POWER_X 2151
#define IDC_RAST_RAMP_POWER_Y 1143
#define IDC_RAST_AIR_RAMP_POWER_X 1180
#define IDC_RAST_AIR_RAMP_POWER_Y 1182
#define IDC_Z_POWER 1109

/* Edits. */
#define IDC_MANUAL_SPEED 1127
#define IDC_VECT_PEN_UP_SPEED 1101
#define IDC_RAST_PEN_UP_SPEED 1117
#define IDC_Z_SPEED 1129
#define IDC_VECT_PEN_UP_DELAY 1102
#define IDC_RAST_PEN_UP_DELAY 1139
#define IDC_MANUAL_XY_RAMP 1136
#define IDC_VECT_MAX_DWELL 1075
#define IDC_VECT_MIN_RAMP_TIME 1076
#define IDC_VECT_MAX_RAMP_TIME 1091
#define IDC_VECT_RAMP_FACTOR 1092
#define IDC_VECT_EXPONENT 1077
#define IDC_TWO_BEAM_MAX_DWELL 1355 /* read-only: the two-beam ramp's longest dwell is the vector one */
#define IDC_TWO_BEAM_MIN_RAMP_TIME 1089
#define IDC_TWO_BEAM_MAX_RAMP_TIME 1096
#define IDC_TWO_BEAM_RAMP_FACTOR 1340
#define IDC_TWO_BEAM_EXPONENT 1090
#define IDC_RAST_MAX_DWELL 1078
#define IDC_RAST_PEN_UP_DWELL 1079
#define IDC_RAST_MIN_RAMP_TIME 1093
#define IDC_RAST_MAX_RAMP_TIME 1094
#define IDC_RAST_RAMP_FACTOR 1095
#define IDC_RAST_EXPONENT 1080
#define IDC_MAX_RAST_MARGIN 1133
#define IDC_MIN_RAST_MARGIN 1147
#define IDC_Z_MAX_DWELL 1081
#define IDC_Z_RAMP_TIME 1082
#define IDC_Z_EXPONENT 1083

/* Ids the command handler knows although dialog 913 has no such control:
   their values pass through the dialog unchanged. */
#define IDC_SHORT_POWER_X 1087
#define IDC_SHORT_POWER_Y 1088
#define IDC_SHORT_LENGTH 1119
#define IDC_SHORT_FACTOR 1122
#define IDC_R_MAX_DWELL 1356
#define IDC_R_MIN_RAMP_TIME 1358
#define IDC_R_MAX_RAMP_TIME 1098
#define IDC_R_RAMP_FACTOR 1114
#define IDC_R_EXPONENT 1354
#define IDC_PULSE_WIDTH_FACTOR 1198

/* The owner-drawn button the dialog binds; dialog 913 has no such control. */
#define IDC_MOTION_BITMAP_BUTTON 1041
#define IDB_MOTION_BITMAP_BUTTON 2156

/* Group boxes and labels (no ids of their own). */
#define IDC_MOTION_STATIC -1
