/* Resource and control ids of the settings library's 3D power-curve and
   raster-reduction dialogs and of their slider skins. Read by C++ and by the
   resource compiler, so only plain #defines live here. */
#ifndef KLV_ZRVGUI_PRINT_MODE_DIALOG_IDS_H
#define KLV_ZRVGUI_PRINT_MODE_DIALOG_IDS_H

#define IDD_ZG_3D_CURVE 139
#define IDD_ZG_REDUCTION 149

/* The dialog frame's lines (the library build's frame ids). */
#define IDC_PMD_FRAME_LEFT 1112
#define IDC_PMD_FRAME_RIGHT 1113
#define IDC_PMD_FRAME_BOTTOM 1114

/* 3D curve: the group, the sixteen points' labels (1291..1299, 1301..1306,
   1308), sliders (1172 + point) and edits (1190 + point). */
#define IDC_3D_GROUP 1226
#define IDC_3D_LABEL_0 1291
#define IDC_3D_LABEL_9 1301
#define IDC_3D_LABEL_15 1308
#define IDC_3D_SLIDER_FIRST 1172
#define IDC_3D_EDIT_FIRST 1190

/* Reduction. */
#define IDC_RD_PREVIEW 1323
#define IDC_RD_WIDTH 1325
#define IDC_RD_SLIDER 1326

/* Slider skins: vertical body, plus (top / right) and minus (bottom / left)
   arrows, thumbs, horizontal body and the horizontal arrows' disabled look. */
#define IDB_SL_THUMB_V_NORMAL 241
#define IDB_SL_THUMB_V_DISABLED 243
#define IDB_SL_PLUS_NORMAL 244
#define IDB_SL_PLUS_PRESSED 245
#define IDB_SL_PLUS_HOVER 246
#define IDB_SL_PLUS_DISABLED 247
#define IDB_SL_MINUS_NORMAL 248
#define IDB_SL_MINUS_HOVER 249
#define IDB_SL_MINUS_DISABLED 250
#define IDB_SL_MINUS_PRESSED 251
#define IDB_SL_THUMB_V_HOVER 252
#define IDB_SL_BODY_V 253
#define IDB_SL_BODY_H 282
#define IDB_SL_ARROW_DISABLED 286
#define IDB_SL_THUMB_H_NORMAL 290
#define IDB_SL_THUMB_H_HOVER 292
#define IDB_SL_THUMB_H_DISABLED 293

/* Strings (English, the library's table). */
#define IDS_PMD_POWERS 2096
#define IDS_PMD_CLOSE 2098
#define IDS_PMD_3D_CAPTION 2114
#define IDS_PMD_REDUCTION_CAPTION 2163

#endif
