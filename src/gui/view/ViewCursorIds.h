#pragma once
// Ids of the view's own mouse cursors (images in cursors/).
enum : int { IDC_PAN = 297, IDC_MAGNIFY = 299, IDC_MAGNIFY_IN = 300, IDC_MAGNIFY_OUT = 301, IDC_PICK = 1042,
             IDC_EDGE = 1254 };
