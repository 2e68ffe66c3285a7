#pragma once
// Resource ids of the Engraving Field page and the material database page:
// their templates, controls and pictures (the About box is IDD_ABOUT).

// Dialog templates.
#define IDD_ENGRAVING_FIELD 1144
#define IDD_MATERIAL_DATABASE 4088

// Controls of the Engraving Field page.
#define IDC_ROTARY 1000
#define IDC_DIAMETER 1001
#define IDC_PORTRAIT 1002
#define IDC_LANDSCAPE 1003
#define IDC_ORIENTATION_GROUP 1004
#define IDC_ROTARY_GROUP 1007
#define IDC_RASTER_NOTE 1009
#define IDC_FIELD_GROUP 1010
#define IDC_PAPER_WIDTH 1011
#define IDC_PAPER_HEIGHT 1012
#define IDC_PAPER_WIDTH_LABEL 1013
#define IDC_PAPER_HEIGHT_LABEL 1014
#define IDC_FIELD_HELP 1015
#define IDC_WIDTH_UNIT 1028
#define IDC_HEIGHT_UNIT 1029
#define IDC_DIAMETER_UNIT 1030
#define IDC_DIAMETER_LABEL 1032
#define IDC_METRIC 1033
#define IDC_INCHES 1034
#define IDC_ONE_FILE_NOTE 1090
#define IDC_VERSION 1111
#define IDC_START_GROUP 1141
#define IDC_AUTO_START 1142
#define IDC_MANUAL_START 1143
#define IDC_ORIENTATION_PICTURE 1155
#define IDC_LANGUAGE 1241
#define IDC_DUAL_HEAD 1242
#define IDC_MAXIMUM_PAGE 1381

// The orientation pictures.
#define IDI_LANDSCAPE_PAGE 1156
#define IDI_PORTRAIT_PAGE 1157

// Controls of the material database page (1011 to 1014, 1028 and 1029 as on
// the Engraving Field page; 1015 is its landscape label there).
#define IDC_LANDSCAPE_LABEL 1015
#define IDC_MACHINE_PICTURE 1806
#define IDC_MATERIAL_SELECTION 1809
#define IDC_KLV_PARAMS 1681
#define IDC_PAGE_HELP 9
#define IDI_MACHINE 4087
