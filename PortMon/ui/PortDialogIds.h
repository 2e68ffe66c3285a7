/* Resource ids of ZRVUI, shared by its resource script and its code. */
#pragma once

#define IDD_PORT_DIALOG 100

#define IDC_ADDRESS 1001          /* edit: the engraver's IPv4 address */
#define IDC_NETWORK_GROUP 1003    /* group box around the network id */
#define IDC_CONNECTION_GROUP 1004 /* group box around the three kinds of connection */
#define IDC_NETWORK_ID 1005       /* drop-down list of network ids */
#define IDC_DHCP 1006             /* radio: network, by network id */
#define IDC_IP_ADDRESS 1007       /* radio: network, by fixed address */
#define IDC_USB 1008              /* radio: USB */
#define IDC_ADDRESS_GROUP -1      /* group box around the address (no id of its own) */

#define IDS_LANGUAGE_VALUE 1000 /* the registry value holding the language index */
