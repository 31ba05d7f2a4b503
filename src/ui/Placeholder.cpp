// placeholder replaced by the window
