# The folding shell, the recent menu, the mascot and the About box, checked in the running
# player ($main is the main window).
