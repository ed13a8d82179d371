#include "osd/page/draw_page.h"

#include "osd/manager/draw_control.h"

CDDrawPage::CDDrawPage() : owner(CDDrawControl::GetInstance()) {}
