// The topology filter's property and event handlers. Their behaviour comes with the render-path effects; until
// then each answers STATUS_NOT_IMPLEMENTED.
#include "driver/filters/TopologyTables.h"

namespace {

NTSTATUS NotYetServed()
{
    return STATUS_NOT_IMPLEMENTED;
}

}  // namespace

NTSTATUS TopologyLevelHandler(PPCPROPERTY_REQUEST)
{
    return NotYetServed();
}
NTSTATUS TopologyBooleanHandler(PPCPROPERTY_REQUEST)
{
    return NotYetServed();
}
NTSTATUS TopologyMultiplexerHandler(PPCPROPERTY_REQUEST)
{
    return NotYetServed();
}
NTSTATUS TopologyNodeTypeGuidHandler(PPCPROPERTY_REQUEST)
{
    return NotYetServed();
}
NTSTATUS TopologyDeviceSpecificHandler(PPCPROPERTY_REQUEST)
{
    return NotYetServed();
}
NTSTATUS TopologyVersionHandler(PPCPROPERTY_REQUEST)
{
    return NotYetServed();
}
NTSTATUS TopologyJackDescriptionHandler(PPCPROPERTY_REQUEST)
{
    return NotYetServed();
}
NTSTATUS TopologyJackDescription2Handler(PPCPROPERTY_REQUEST)
{
    return NotYetServed();
}
NTSTATUS TopologyPinInformationHandler(PPCPROPERTY_REQUEST)
{
    return NotYetServed();
}
NTSTATUS TopologyControlChangeEventHandler(PPCEVENT_REQUEST)
{
    return NotYetServed();
}
