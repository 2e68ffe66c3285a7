/* The bitmap resources of the house skin and the message box template of the
   control panel's build. Read by C++ and by the resource compiler, so only
   plain #defines live here. */
#ifndef KLV_FRAMEWORK_SKIN_IDS_H
#define KLV_FRAMEWORK_SKIN_IDS_H

/* Header bar parts (StretchButton): left cap, right cap, middle pattern. */
#define IDB_HEADER_LEFT 163
#define IDB_HEADER_RIGHT 165
#define IDB_HEADER_MIDDLE 166

/* Page corner buttons of KlvPropPage. */
#define IDB_PAGE_CORNER_LEFT 201
#define IDB_PAGE_CORNER_RIGHT 202

/* Push buttons (OwnerDrawButton), one bitmap per state. */
#define IDB_BUTTON_NORMAL 273
#define IDB_BUTTON_HOVER 274
#define IDB_BUTTON_PRESSED 275
#define IDB_BUTTON_DISABLED 276

/* Spinner parts (SkinnedSlider): the high-end (down) arrow, the body and the
   low-end (up) arrow. */
#define IDB_SPIN_HIGH_PRESSED 279
#define IDB_SPIN_HIGH_HOVER 280
#define IDB_SPIN_HIGH_NORMAL 281
#define IDB_SPIN_HIGH_DISABLED 282
#define IDB_SPIN_BODY 283
#define IDB_SPIN_LOW_PRESSED 284
#define IDB_SPIN_LOW_HOVER 285
#define IDB_SPIN_LOW_NORMAL 286
#define IDB_SPIN_LOW_DISABLED 287

/* The skinned message box of the control panel's build and its controls. */
#define IDD_MESSAGE_BOX 912
#define IDC_HEADER 1022
#define IDC_FRAME_LEFT 1042
#define IDC_FRAME_RIGHT 1043
#define IDC_PAGE_LEFT_BUTTON 1044
#define IDC_FRAME_BOTTOM 1045
#define IDC_PAGE_RIGHT_BUTTON 1046
#define IDC_MESSAGE_TEXT 1060
#define IDC_MESSAGE_PANEL 1066
#define IDC_MESSAGE_ICON 1070

#endif
