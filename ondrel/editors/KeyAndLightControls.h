#pragma once
// Registers the key, light and power controls and the key and image buttons with the toolkit's
// control factory under their class names ("CDeviceKeyButtonUI" ...), so layouts create them
// by tag ("DeviceKeyButton" finds "CDeviceKeyButtonUI"). Call once at start-up, before any
// layout that uses them is built; calling again is harmless.
void RegisterKeyAndLightControls();
