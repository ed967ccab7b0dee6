#include "pos_sales_events.h"

PosSalesEvents &PosSalesEvents::instance() {
    static PosSalesEvents events;
    return events;
}
