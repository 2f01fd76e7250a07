-- What the agent's package needs beyond what wixl writes (see make_msi.py).
-- The student's shortcut opens the dialog with Ctrl+Alt+H: 0x0648, the key H (0x48) with
-- Ctrl (0x02) and Alt (0x04) in the high byte.
UPDATE `Shortcut` SET `Hotkey` = 1608 WHERE `Shortcut` = 'AskShortcut'
-- The service's port is written only when PORT is given: missing, the service uses 12357.
UPDATE `Component` SET `Condition` = 'PORT' WHERE `Component` = 'AgentPort'
-- The same for the screen server's port (missing: 5900) and the room password (missing: the
-- fixed password); the room password's value never goes into the installer's log.
UPDATE `Component` SET `Condition` = 'SCREENPORT' WHERE `Component` = 'ScreenPort'
-- The Ctrl+Alt+Del policy stays on removal and through every major upgrade, whose removal of the
-- older version would otherwise take it: permanent (16), which wixl drops from the .wxs. Its
-- attributes as wixl writes them, 260 in the x64 package (64-bit 256 + registry key path 4)
-- and 4 in the i686 one; the package tests read the result back.
UPDATE `Component` SET `Attributes` = 276 WHERE `Component` = 'SasPolicy' AND `Attributes` = 260
UPDATE `Component` SET `Attributes` = 20 WHERE `Component` = 'SasPolicy' AND `Attributes` = 4
UPDATE `Component` SET `Condition` = 'ROOMPASSWORD' WHERE `Component` = 'RoomPassword'
INSERT INTO `Property` (`Property`, `Value`) VALUES ('MsiHiddenProperties', 'ROOMPASSWORD;INSTALLED_ROOMPASSWORD')
-- The state folder: the service's account (LocalService) writes the state there, every user
-- reads it, only the system and administrators change anything else; nothing inherited.
CREATE TABLE `MsiLockPermissionsEx` (`MsiLockPermissionsEx` CHAR(72) NOT NULL, `LockObject` CHAR(72) NOT NULL, `Table` CHAR(32) NOT NULL, `SDDLText` LONGCHAR NOT NULL, `Condition` CHAR(255) PRIMARY KEY `MsiLockPermissionsEx`)
INSERT INTO `MsiLockPermissionsEx` (`MsiLockPermissionsEx`, `LockObject`, `Table`, `SDDLText`) VALUES ('StateFolderAccess', 'STATEFOLDER', 'CreateFolder', 'D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1301bf;;;LS)(A;OICI;FRFX;;;BU)')
-- Only the properties an upgrade needs go to the installing service from a user's command
-- line. AGENTNAME, CONSOLE, PORT, SCREENPORT and ROOMPASSWORD are left out on purpose: a user
-- without administrator rights could otherwise pass them to a repair and rename the PC, re-pin
-- its console or change the password. An administrator's install, group policy and transforms
-- still set them.
UPDATE `Property` SET `Value` = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED' WHERE `Property` = 'SecureCustomProperties'
-- Both services come back after a failure, also after one it reports itself (an exit code
-- such as 2 for an address not yet up at start): restarted after 5 s, 10 s, then every 60 s;
-- the count of failures starts again after a day without one. Set by sc.exe, as Microsoft
-- documents the Installer's own failure-actions table as not working as expected: 34 (a
-- program in a folder) + 64 (a failure is logged and ignored: a service that is not restarted
-- still runs) + 1024 (deferred) + 2048 (as the system); once the services are installed
-- (InstallServices, 5800), before they start (StartServices, 5900).
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('AgentRestarts', 3170, '$(var.SystemFolder)', '"[$(var.SystemFolder)]sc.exe" failure ClumaDeckAgent reset= 86400 actions= restart/5000/restart/10000/restart/60000')
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('ScreenRestarts', 3170, '$(var.SystemFolder)', '"[$(var.SystemFolder)]sc.exe" failure ClumaDeckScreen reset= 86400 actions= restart/5000/restart/10000/restart/60000')
-- The failure actions flag: a stop with an error code counts as a failure too.
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('AgentRestartsAfterErrors', 3170, '$(var.SystemFolder)', '"[$(var.SystemFolder)]sc.exe" failureflag ClumaDeckAgent 1')
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('ScreenRestartsAfterErrors', 3170, '$(var.SystemFolder)', '"[$(var.SystemFolder)]sc.exe" failureflag ClumaDeckScreen 1')
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('AgentRestarts', 'NOT REMOVE~="ALL"', 5850)
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('ScreenRestarts', 'NOT REMOVE~="ALL"', 5851)
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('AgentRestartsAfterErrors', 'NOT REMOVE~="ALL"', 5852)
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('ScreenRestartsAfterErrors', 'NOT REMOVE~="ALL"', 5853)
-- The firewall rules, by netsh (wixl writes no program-running actions), from FIREWALLREMOTEIP
-- (the local subnet unless given) on the networks of FIREWALLPROFILES (domain and private
-- unless given): the console's key, not its address, decides who watches, so a presenter's PC
-- that moves within the subnet needs no visit to the PCs. FIREWALL=0 makes none. The old rule goes first (34 + 64:
-- a program in a folder, a failure ignored, as there may be no rule; 1024 + 2048: deferred,
-- as the system), on every install, repair and removal; the new one is added with no failure
-- ignored (3106), so a firewall that cannot be changed fails the install, which says so (a
-- school whose firewall is set otherwise installs with FIREWALL=0); an install rolled back
-- after the add deletes the rule again (+ 256: rollback). All once the files are in place
-- (InstallFiles, 4000), before the services start (StartServices, 5900).
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('DeleteScreenFirewallRule', 3170, '$(var.SystemFolder)', '"[$(var.SystemFolder)]netsh.exe" advfirewall firewall delete rule name="ClumaDeck screen server"')
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('UndoScreenFirewallRule', 3426, '$(var.SystemFolder)', '"[$(var.SystemFolder)]netsh.exe" advfirewall firewall delete rule name="ClumaDeck screen server"')
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('AddScreenFirewallRule', 3106, '$(var.SystemFolder)', '"[$(var.SystemFolder)]netsh.exe" advfirewall firewall add rule name="ClumaDeck screen server" dir=in action=allow protocol=TCP localport=[FIREWALLPORT] remoteip=[FIREWALLREMOTEIP] program="[INSTALLDIR]cluma-screen.exe" profile=[FIREWALLPROFILES] enable=yes')
-- Before each delete, its rollback: an install, repair or removal that fails after the delete
-- puts the rule back as the last install made it (read from the service's Parameters), when
-- that install made one. Rollback actions run in the reverse order, so the new rule's undo
-- (5885) comes first and this add after it. A major upgrade leaves it to the older version's
-- removal, which deleted the rules before this package's delete runs.
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('RestoreScreenFirewallRule', 3426, '$(var.SystemFolder)', '"[$(var.SystemFolder)]netsh.exe" advfirewall firewall add rule name="ClumaDeck screen server" dir=in action=allow protocol=TCP localport=[INSTALLED_FIREWALLPORT] remoteip=[INSTALLED_FIREWALLREMOTEIP] program="[INSTALLDIR]cluma-screen.exe" profile=[INSTALLED_FIREWALLPROFILES] enable=yes')
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('RestoreScreenFirewallRule', 'NOT WIX_UPGRADE_DETECTED AND INSTALLED_FIREWALL="1" AND INSTALLED_FIREWALLPORT AND INSTALLED_FIREWALLREMOTEIP AND INSTALLED_FIREWALLPROFILES', 5879)
INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('DeleteScreenFirewallRule', 5880)
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('UndoScreenFirewallRule', 'NOT REMOVE~="ALL" AND FIREWALL<>"0"', 5885)
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('AddScreenFirewallRule', 'NOT REMOVE~="ALL" AND FIREWALL<>"0"', 5890)
-- The agent's rule the same way: the console's search and the key's port.
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('DeleteAgentFirewallRule', 3170, '$(var.SystemFolder)', '"[$(var.SystemFolder)]netsh.exe" advfirewall firewall delete rule name="ClumaDeck agent"')
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('UndoAgentFirewallRule', 3426, '$(var.SystemFolder)', '"[$(var.SystemFolder)]netsh.exe" advfirewall firewall delete rule name="ClumaDeck agent"')
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('AddAgentFirewallRule', 3106, '$(var.SystemFolder)', '"[$(var.SystemFolder)]netsh.exe" advfirewall firewall add rule name="ClumaDeck agent" dir=in action=allow protocol=TCP localport=[AGENTFIREWALLPORTS] remoteip=[FIREWALLREMOTEIP] program="[INSTALLDIR]cluma-agent.exe" profile=[FIREWALLPROFILES] enable=yes')
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('RestoreAgentFirewallRule', 3426, '$(var.SystemFolder)', '"[$(var.SystemFolder)]netsh.exe" advfirewall firewall add rule name="ClumaDeck agent" dir=in action=allow protocol=TCP localport=[INSTALLED_AGENTFIREWALLPORTS] remoteip=[INSTALLED_FIREWALLREMOTEIP] program="[INSTALLDIR]cluma-agent.exe" profile=[INSTALLED_FIREWALLPROFILES] enable=yes')
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('RestoreAgentFirewallRule', 'NOT WIX_UPGRADE_DETECTED AND INSTALLED_FIREWALL="1" AND INSTALLED_AGENTFIREWALLPORTS AND INSTALLED_FIREWALLREMOTEIP AND INSTALLED_FIREWALLPROFILES', 5881)
INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('DeleteAgentFirewallRule', 5882)
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('UndoAgentFirewallRule', 'NOT REMOVE~="ALL" AND FIREWALL<>"0"', 5887)
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('AddAgentFirewallRule', 'NOT REMOVE~="ALL" AND FIREWALL<>"0"', 5892)
-- The shown screen's rule the same way: UDP, the group's port, in to the screen server that
-- shows it (a multicast packet is let in by its port and program, like any other).
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('DeleteShowFirewallRule', 3170, '$(var.SystemFolder)', '"[$(var.SystemFolder)]netsh.exe" advfirewall firewall delete rule name="ClumaDeck shown screen"')
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('UndoShowFirewallRule', 3426, '$(var.SystemFolder)', '"[$(var.SystemFolder)]netsh.exe" advfirewall firewall delete rule name="ClumaDeck shown screen"')
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('AddShowFirewallRule', 3106, '$(var.SystemFolder)', '"[$(var.SystemFolder)]netsh.exe" advfirewall firewall add rule name="ClumaDeck shown screen" dir=in action=allow protocol=UDP localport=[SHOWPORT] remoteip=[FIREWALLREMOTEIP] program="[INSTALLDIR]cluma-screen.exe" profile=[FIREWALLPROFILES] enable=yes')
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('RestoreShowFirewallRule', 3426, '$(var.SystemFolder)', '"[$(var.SystemFolder)]netsh.exe" advfirewall firewall add rule name="ClumaDeck shown screen" dir=in action=allow protocol=UDP localport=[INSTALLED_SHOWPORT] remoteip=[INSTALLED_FIREWALLREMOTEIP] program="[INSTALLDIR]cluma-screen.exe" profile=[INSTALLED_FIREWALLPROFILES] enable=yes')
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('RestoreShowFirewallRule', 'NOT WIX_UPGRADE_DETECTED AND INSTALLED_FIREWALL="1" AND INSTALLED_SHOWPORT AND INSTALLED_FIREWALLREMOTEIP AND INSTALLED_FIREWALLPROFILES', 5878)
INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('DeleteShowFirewallRule', 5883)
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('UndoShowFirewallRule', 'NOT REMOVE~="ALL" AND FIREWALL<>"0"', 5888)
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('AddShowFirewallRule', 'NOT REMOVE~="ALL" AND FIREWALL<>"0"', 5893)
