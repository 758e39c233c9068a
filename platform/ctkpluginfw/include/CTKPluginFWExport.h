/*
 * Exports marked symbols even when the build hides them by default.
 */
#ifndef CTKPLUGINFWEXPORT_H
#define CTKPLUGINFWEXPORT_H

#define CTKPLUGINFW_EXPORT __attribute__((visibility("default")))

#endif
