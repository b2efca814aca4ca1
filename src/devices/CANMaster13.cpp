#include "devices/CANMaster13.h"

void CANMaster13::Init()
{
}
