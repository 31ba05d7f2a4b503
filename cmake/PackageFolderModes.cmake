# Run by cpack once it has installed the files into its staging folder, before it
# makes the package of them. The folders that installing makes take their modes from
# the umask of whoever runs cpack; under a umask of 077 the package's folders would be
# rwx------ (/usr/lib/ovinta among them), keeping every other user out of the program
# once installed. Debian's folders are rwxr-xr-x, so every staged folder is made so.
# The files keep the modes that install() gives them.
file(CHMOD_RECURSE "${CPACK_TEMPORARY_DIRECTORY}"
  DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
