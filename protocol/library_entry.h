#pragma once
// The library's attach and detach steps. They run when the library is loaded and unloaded; tests call
// them directly (after changing the device root or the program folder) to start from a fresh state.

// Creates the settings store into pDataManager and then, when that succeeded, the root object into
// pSystemData. Objects left over from an earlier attach are destroyed first.
void ProtocolLibraryAttach();
// Ends the load-time registration. The root is destroyed by Dll_Exit, the store lives with the library.
void ProtocolLibraryDetach();
