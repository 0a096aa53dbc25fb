#pragma once

class QWidget;

// The one message of a write that another workstation made stale: when `result` says the record was
// changed (CHotelDatabase::kRecordChanged) or removed (kRecordRemoved) at another workstation meanwhile,
// shows it (caption "Lodgix", stop icon) and returns true; the caller then shows what is stored. Any
// other result shows nothing and gives false.
bool ReportOtherWorkstationChange(QWidget* parent, int result);
