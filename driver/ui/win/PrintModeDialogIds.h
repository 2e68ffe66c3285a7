#pragma once
// Resource ids of the driver's 3D power calibration and raster reduction
// dialogs. Shared by the resource script and the dialog code.

#define IDD_POWER_CALIBRATION_3D 4095
#define IDD_RASTER_REDUCTION 4097

/* Shared by both dialogs. */
#define IDC_PM_APPLY 1890

/* 3D power calibration: the sixteen points' scroll bars (1864 + point) and
   edits (points 0..8 at 1549, 1551..1558; points 9..15 at 1578..1584). */
#define IDC_3D_POWER_GROUP 1882
#define IDC_3D_DEFAULTS 1091
#define IDC_3D_BAR_FIRST 1864
#define IDC_3D_EDIT_0 1549
#define IDC_3D_EDIT_1 1551
#define IDC_3D_EDIT_2 1552
#define IDC_3D_EDIT_3 1553
#define IDC_3D_EDIT_4 1554
#define IDC_3D_EDIT_5 1555
#define IDC_3D_EDIT_6 1556
#define IDC_3D_EDIT_7 1557
#define IDC_3D_EDIT_8 1558
#define IDC_3D_EDIT_9 1578
#define IDC_3D_EDIT_10 1579
#define IDC_3D_EDIT_11 1580
#define IDC_3D_EDIT_12 1581
#define IDC_3D_EDIT_13 1582
#define IDC_3D_EDIT_14 1583
#define IDC_3D_EDIT_15 1584

/* Raster reduction. */
#define IDC_RR_PREVIEW 1936
#define IDC_RR_BAR 1937
#define IDC_RR_HEADER 1938
#define IDC_RR_WIDTH 1939
