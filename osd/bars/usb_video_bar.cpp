/*
 * Supplies the shared file video bar with the bitmaps, kind and screens for USB storage through
 * one constant style.
 */
#include "osd/bars/usb_video_bar.h"

const FileVideoBarStyle CUsbVideoBar::kStyle = {
    kUsbVideoBarKind,
    {1225, 1012, 1197, 1204, 1213, 1216, 1329, 1222},
    1200,
    {1204, 1207, 1210},
    {1225, 1012, 1230, 1233, 1236, 1248, 1242},
    false,
    {3, 4},
    true,
};

CUsbVideoBar* CUsbVideoBar::GetInstance() {
    return PageInstance<CUsbVideoBar>();
}
